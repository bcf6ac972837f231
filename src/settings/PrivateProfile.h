#pragma once
// Reader and writer of one private-profile (INI) file: "[section]" lines and
// "key=value" lines, comments starting with ';' or '#'. Sections and keys
// match without regard to case; the first of duplicate sections or keys is
// the one read and rewritten. Nothing is cached: every call reads the file
// afresh, so several objects on the same file never disagree.
//
// A write changes only the value it concerns (or adds its key line, or its
// section at the end), keeps every other byte of the file, its CR LF or LF
// line ends and a leading UTF-8 byte order mark, and replaces the file
// atomically with its permissions kept; a failed write leaves the file
// untouched. A byte order mark is not part of the first line's text.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

class PrivateProfile {
public:
    // A settings file is a few lines: a larger one (a capture or a log saved
    // under its name) is not read, and not rewritten either.
    static constexpr std::size_t kMaxBytes = 1024 * 1024;

    // A line of the file that is neither blank nor a comment, as the reads
    // see it. A reader that refuses what it does not know (a test plan)
    // needs every line and where it is.
    struct Entry {
        enum class Kind { Section, Key, Other }; // Other: a line no read can use
        Kind kind = Kind::Other;
        std::size_t line = 0;  // from 1
        std::string section;   // a header's name, else the section the line is in; empty before any
        std::string key;       // of a Key line
        std::string value;     // of a Key line, as GetString reads it, not cut

        bool operator==(const Entry&) const = default;
    };

    explicit PrivateProfile(std::filesystem::path file);

    // Why the file is there but cannot be read ("not a regular file",
    // "larger than 1024 KiB", or the system's reason); empty when it reads
    // or is missing.
    std::string Problem() const;

    // The value of `key` in `section`, trimmed of surrounding blanks and of a
    // pair of matching outer quotes (" or '), cut to at most `maxChars`
    // characters. A missing file, section or key gives `defaultValue`, cut
    // the same way.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::size_t maxChars) const;

    // The value read as an optional sign and leading decimal digits (no
    // digits give 0, values beyond the int range saturate). A missing file,
    // section or key, or an empty value, gives `defaultValue`.
    // Every entry in the file's order, duplicates included; none when the
    // file is missing or cannot be read (Problem says which).
    std::optional<std::vector<Entry>> Entries() const;

    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;

    // Sets `key` in `section` to `value`, creating the key, the section or
    // the file as needed. False when the file cannot be replaced, or when a
    // name or the value cannot be stored as one line (line breaks or NULs, a
    // key that is empty, holds '=' or starts like a comment or section, a
    // section name holding ']').
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;

    // Sets every key of `values` in `section`, in their order, with one
    // replacement of the file: all of them or, when any cannot be stored,
    // none.
    bool WriteStrings(std::string_view section, std::span<const std::pair<std::string, std::string>> values) const;

private:
    std::filesystem::path m_file;
};

} // namespace vantrel
