#include "settings/PrivateProfile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

enum class LineKind { Blank, Section, Key, Other };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;       // section or key name, trimmed
    std::size_t valueOffset = 0; // of a key line: where its value starts in the text
};

// Comments, lines without '=' or ']' and keys with an empty name are Other:
// they are kept as they are and never match anything.
ParsedLine ParseLine(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {LineKind::Blank, {}, 0};
    }
    const char lead = text[first];
    if (lead == ';' || lead == '#') {
        return {};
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

std::optional<std::string> FindValue(std::string_view content, std::string_view section, std::string_view key)
{
    const std::vector<Line> lines = SplitLines(content);
    const Location at = Locate(content, lines, Trim(section), Trim(key));
    if (!at.keyLine) {
        return std::nullopt;
    }
    const std::string_view text = TextOf(content, lines[*at.keyLine]);
    return std::string(StripQuotes(Trim(text.substr(at.valueOffset))));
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

bool ReadAll(int fd, std::string& bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got > 0 && bytes.size() + static_cast<std::size_t>(got) > PrivateProfile::kMaxBytes) {
            errno = EFBIG;
            return false;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

enum class FileState { Missing, Read, Failed };

// Editors on other systems may start the file with a UTF-8 byte order mark;
// it belongs to the file, not to its first line.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct FileContents {
    FileState state = FileState::Failed;
    std::string problem; // why it was not read, when it exists
    std::string bytes; // without the byte order mark
    bool byteOrderMark = false;
    mode_t mode = 0;
};

// Reads a regular file whole. Opening for writing (O_RDWR) also proves that
// a write may replace it: a read-only file is not silently replaced by a
// rename in a writable directory. O_NONBLOCK keeps a FIFO from hanging us.
FileContents Load(const fs::path& file, int access)
{
    FileContents contents;
    const int fd = ::open(file.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        contents.state = errno == ENOENT ? FileState::Missing : FileState::Failed;
        contents.problem = std::strerror(errno);
        return contents;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular) {
        contents.problem = "not a regular file";
    } else if (!ReadAll(fd, contents.bytes)) {
        contents.problem = errno == EFBIG ? "larger than " + std::to_string(PrivateProfile::kMaxBytes / 1024) + " KiB"
                                          : std::string(std::strerror(errno));
        contents.bytes.clear();
    } else {
        contents.state = FileState::Read;
        contents.mode = info.st_mode & 07777;
        contents.byteOrderMark = contents.bytes.starts_with(kByteOrderMark);
        if (contents.byteOrderMark) {
            contents.bytes.erase(0, kByteOrderMark.size());
        }
    }
    ::close(fd);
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

// Creates a new, empty file beside `target` with the default permissions of
// a new file (0666 less the umask); its path goes to `temp`.
int CreateBeside(const fs::path& target, fs::path& temp)
{
    static std::atomic<unsigned> s_sequence{0};
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name.append(target.filename().string()).append(".").append(std::to_string(::getpid()));
        name.append(".").append(std::to_string(s_sequence.fetch_add(1)));
        temp = directory / name;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Makes the rename itself durable; the file is already complete either way.
void SyncDirectoryOf(const fs::path& target)
{
    const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes `bytes` to a new file beside `target` and renames it over the
// target, so that readers see either the old or the new file, never half.
bool ReplaceFile(const fs::path& target, std::string_view bytes, bool keepMode, mode_t mode)
{
    fs::path temp;
    const int fd = CreateBeside(target, temp);
    if (fd < 0) {
        return false;
    }
    bool written = WriteAll(fd, bytes) && (!keepMode || ::fchmod(fd, mode) == 0) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written; // close may report a delayed write error
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectoryOf(target);
    return true;
}

} // namespace

PrivateProfile::PrivateProfile(std::filesystem::path file) : m_file(std::move(file)) {}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                      std::size_t maxChars) const
{
    const FileContents contents = Load(m_file, O_RDONLY);
    if (contents.state != FileState::Read) {
        return Cut(defaultValue, maxChars);
    }
    const std::optional<std::string> value = FindValue(contents.bytes, section, key);
    return Cut(value ? *value : defaultValue, maxChars);
}

std::string PrivateProfile::Problem() const
{
    const FileContents contents = Load(m_file, O_RDONLY);
    return contents.state == FileState::Failed ? contents.problem : std::string();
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
    const FileContents current = Load(target, O_RDWR);
    if (current.state == FileState::Failed) {
        return false;
    }
    std::string bytes = current.bytes;
    for (const auto& [key, value] : values) {
        bytes = WithValue(bytes, section, Trim(key), value);
    }
    if (current.byteOrderMark) {
        bytes.insert(0, kByteOrderMark);
    }
    // A file that exists keeps its permissions; a new one gets the umask's.
    const bool existed = current.state == FileState::Read;
    return ReplaceFile(target, bytes, existed, existed ? current.mode : 0);
}
