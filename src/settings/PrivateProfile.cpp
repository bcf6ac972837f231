#include "settings/PrivateProfile.h"

#include "settings/ProfileFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Blanks around names and values; '\r' is among them so that a stray CR at
// the end of a line never becomes part of a value.
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// One line of the file as byte offsets: its text is [begin, textEnd), its
// line end (CR LF, LF or nothing on an unterminated last line) runs to next.
struct Line {
    std::size_t begin;
    std::size_t textEnd;
    std::size_t next;
};

std::vector<Line> SplitLines(std::string_view content)
{
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < content.size()) {
        const std::size_t newline = content.find('\n', begin);
        if (newline == std::string_view::npos) {
            lines.push_back({begin, content.size(), content.size()});
            break;
        }
        const bool crlf = newline > begin && content[newline - 1] == '\r';
        lines.push_back({begin, crlf ? newline - 1 : newline, newline + 1});
        begin = newline + 1;
    }
    return lines;
}

std::string_view TextOf(std::string_view content, const Line& line)
{
    return content.substr(line.begin, line.textEnd - line.begin);
}

// The line end style of the file is that of its first line; a file without
// any line end (new or one line) gets the classic CR LF.
std::string_view LineEndOf(std::string_view content)
{
    const std::size_t newline = content.find('\n');
    if (newline != std::string_view::npos && (newline == 0 || content[newline - 1] != '\r')) {
        return "\n";
    }
    return "\r\n";
}

enum class LineKind { Blank, Comment, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;       // section or key name, trimmed
    std::size_t valueOffset = 0; // of a key line: where its value starts in the text
};

// Lines without '=' or ']' and keys with an empty name are Other: like
// comments, they are kept as they are and never match anything.
ParsedLine ParseLine(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {LineKind::Blank, {}, 0};
    }
    const char lead = text[first];
    if (lead == ';' || lead == '#') {
        return {LineKind::Comment, {}, 0};
    }
    if (lead == '[') {
        const std::size_t close = text.find(']', first);
        if (close == std::string_view::npos) {
            return {};
        }
        return {LineKind::Section, Trim(text.substr(first + 1, close - first - 1)), 0};
    }
    const std::size_t equals = text.find('=', first);
    if (equals == std::string_view::npos) {
        return {};
    }
    const std::string_view name = Trim(text.substr(first, equals - first));
    if (name.empty()) {
        return {};
    }
    const std::size_t value = text.find_first_not_of(kBlanks, equals + 1);
    return {LineKind::Key, name, value == std::string_view::npos ? text.size() : value};
}

// Where a key lives: the first section of that name, the first key of that
// name inside it, and the line after which a new key of the section goes
// (its last key line, or its header when it has no keys).
struct Location {
    std::optional<std::size_t> header;
    std::optional<std::size_t> keyLine;
    std::size_t valueOffset = 0;
    std::size_t insertAfter = 0;
};

Location Locate(std::string_view content, const std::vector<Line>& lines, std::string_view section,
                std::string_view key)
{
    Location at;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = ParseLine(TextOf(content, lines[i]));
        if (parsed.kind == LineKind::Section) {
            if (at.header) {
                break;
            }
            if (EqualNoCase(parsed.name, section)) {
                at.header = i;
                at.insertAfter = i;
            }
        } else if (at.header && parsed.kind == LineKind::Key) {
            at.insertAfter = i;
            if (EqualNoCase(parsed.name, key)) {
                at.keyLine = i;
                at.valueOffset = parsed.valueOffset;
                break;
            }
        }
    }
    return at;
}

// A value wrapped in a pair of the same quote character is meant without
// them; quotes let a value keep blanks at its ends.
std::string_view StripQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::string ValueOf(std::string_view lineText, std::size_t valueOffset)
{
    return std::string(StripQuotes(Trim(lineText.substr(valueOffset))));
}

std::optional<std::string> FindValue(std::string_view content, std::string_view section, std::string_view key)
{
    const std::vector<Line> lines = SplitLines(content);
    const Location at = Locate(content, lines, Trim(section), Trim(key));
    if (!at.keyLine) {
        return std::nullopt;
    }
    return ValueOf(TextOf(content, lines[*at.keyLine]), at.valueOffset);
}

std::vector<PrivateProfile::Entry> AllEntries(std::string_view content)
{
    std::vector<PrivateProfile::Entry> entries;
    std::string section;
    const std::vector<Line> lines = SplitLines(content);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = TextOf(content, lines[i]);
        const ParsedLine parsed = ParseLine(text);
        PrivateProfile::Entry entry{PrivateProfile::Entry::Kind::Other, i + 1, section, {}, {}};
        if (parsed.kind == LineKind::Blank || parsed.kind == LineKind::Comment) {
            continue;
        }
        if (parsed.kind == LineKind::Section) {
            section = parsed.name;
            entry.kind = PrivateProfile::Entry::Kind::Section;
            entry.section = section;
        } else if (parsed.kind == LineKind::Key) {
            entry.kind = PrivateProfile::Entry::Kind::Key;
            entry.key = parsed.name;
            entry.value = ValueOf(text, parsed.valueOffset);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The file with `key` set to `value`: only the key's value is replaced, or
// one line (or one section) is added; every other byte stays as it was.
std::string WithValue(std::string_view content, std::string_view section, std::string_view key,
                      std::string_view value)
{
    const std::vector<Line> lines = SplitLines(content);
    const std::string_view eol = LineEndOf(content);
    const Location at = Locate(content, lines, section, key);
    std::string result(content);
    if (at.keyLine) {
        const Line& line = lines[*at.keyLine];
        const std::size_t start = line.begin + at.valueOffset;
        result.replace(start, line.textEnd - start, value);
        return result;
    }
    std::string entry;
    entry.append(key).append("=").append(value).append(eol);
    if (at.header) {
        const Line& before = lines[at.insertAfter];
        if (before.next == before.textEnd) {
            entry = std::string(eol) + entry; // the section's last line was the file's unterminated last line
        }
        result.insert(before.next, entry);
        return result;
    }
    if (!content.empty() && content.back() != '\n') {
        result.append(eol);
    }
    if (!lines.empty() && ParseLine(TextOf(content, lines.back())).kind != LineKind::Blank) {
        result.append(eol); // a blank line between the last section and the new one
    }
    result.append("[").append(section).append("]").append(eol).append(entry);
    return result;
}

bool HasLineBreakOrNul(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Names and values that the file could not give back as written are
// refused rather than written into lines that would read differently.
bool IsStorable(std::string_view section, std::string_view key, std::string_view value)
{
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value)) {
        return false;
    }
    if (section.find(']') != std::string_view::npos) {
        return false;
    }
    return !key.empty() && key.find('=') == std::string_view::npos && key.front() != ';' && key.front() != '#'
        && key.front() != '[';
}

int ParseLeadingInt(std::string_view text)
{
    std::size_t i = text.find_first_not_of(kBlanks);
    if (i == std::string_view::npos) {
        return 0;
    }
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+') {
        ++i;
    }
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long magnitude = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

std::string Cut(std::string_view text, std::size_t maxChars)
{
    return std::string(text.substr(0, maxChars));
}

// Editors on other systems may start the file with a UTF-8 byte order mark;
// it belongs to the file, not to its first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct FileContents {
    ProfileFile::Contents file; // its bytes without the byte order mark
    bool byteOrderMark = false;
};

FileContents Load(const fs::path& file, bool forWriting)
{
    FileContents contents{ProfileFile::Read(file, forWriting, PrivateProfile::kMaxBytes)};
    if (contents.file.state == ProfileFile::State::TooLarge) {
        contents.file.problem = "larger than " + std::to_string(PrivateProfile::kMaxBytes / 1024) + " KiB";
    }
    contents.byteOrderMark = contents.file.bytes.starts_with(kByteOrderMark);
    if (contents.byteOrderMark) {
        contents.file.bytes.erase(0, kByteOrderMark.size());
    }
    return contents;
}

// A symbolic link stays a link: the file it points at is the one replaced.
fs::path WriteTarget(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_symlink(file, error)) {
        return file;
    }
    fs::path target = fs::canonical(file, error);
    return error ? fs::path() : target;
}

} // namespace

PrivateProfile::PrivateProfile(std::filesystem::path file) : m_file(std::move(file)) {}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                      std::size_t maxChars) const
{
    const FileContents contents = Load(m_file, false);
    if (contents.file.state != ProfileFile::State::Read) {
        return Cut(defaultValue, maxChars);
    }
    const std::optional<std::string> value = FindValue(contents.file.bytes, section, key);
    return Cut(value ? *value : defaultValue, maxChars);
}

std::string PrivateProfile::Problem() const
{
    const FileContents contents = Load(m_file, false);
    const ProfileFile::State state = contents.file.state;
    return state == ProfileFile::State::Failed || state == ProfileFile::State::TooLarge ? contents.file.problem
                                                                                       : std::string();
}

std::optional<std::vector<PrivateProfile::Entry>> PrivateProfile::Entries() const
{
    const FileContents contents = Load(m_file, false);
    if (contents.file.state != ProfileFile::State::Read) {
        return std::nullopt;
    }
    return AllEntries(contents.file.bytes);
}

int PrivateProfile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::string value = GetString(section, key, {}, std::string::npos);
    return value.empty() ? defaultValue : ParseLeadingInt(value);
}

bool PrivateProfile::WriteString(std::string_view section, std::string_view key, std::string_view value) const
{
    const std::pair<std::string, std::string> one(key, value);
    return WriteStrings(section, std::span(&one, 1));
}

bool PrivateProfile::WriteStrings(std::string_view section,
                                  std::span<const std::pair<std::string, std::string>> values) const
{
    section = Trim(section);
    for (const auto& [key, value] : values) {
        if (!IsStorable(section, Trim(key), value)) {
            return false;
        }
    }
    const fs::path target = WriteTarget(m_file);
    if (target.filename().empty()) {
        return false;
    }
    const FileContents current = Load(target, true);
    const ProfileFile::State state = current.file.state;
    if (state != ProfileFile::State::Read && state != ProfileFile::State::Missing) {
        return false;
    }
    std::string bytes = current.file.bytes;
    for (const auto& [key, value] : values) {
        bytes = WithValue(bytes, section, Trim(key), value);
    }
    if (current.byteOrderMark) {
        bytes.insert(0, kByteOrderMark);
    }
    // A file that exists keeps its permissions; a new one gets the umask's.
    return ProfileFile::Replace(target, bytes, state == ProfileFile::State::Read ? &current.file : nullptr);
}

} // namespace vantrel
