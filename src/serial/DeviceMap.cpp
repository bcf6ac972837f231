#include "serial/DeviceMap.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr const char* kDefaultPath = "/tmp/vantrel-devicemap";
constexpr const char* kBlanks = " \t";

int OpenFile(const std::string& path, int flags)
{
    int fd = -1;
    do {
        // O_NOFOLLOW: the default file lives in a directory that every user can write to.
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool Lock(int fd, int operation)
{
    int result = -1;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

std::optional<std::string> ReadAll(int fd)
{
    std::string content;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            content.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0)
            return content;
        else if (errno != EINTR)
            return std::nullopt;
    }
}

bool WriteAll(int fd, const std::string& content)
{
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return true;
}

std::vector<std::string> SplitLines(const std::string& content)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < content.size()) {
        const std::size_t end = std::min(content.find('\n', begin), content.size());
        lines.push_back(content.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::optional<DeviceEntry> ParseLine(const std::string& line)
{
    std::string text = line;
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    text = Trim(text);
    if (text.empty() || text.front() == '#')
        return std::nullopt;
    const std::size_t equals = text.find('=');
    if (equals == 0 || equals == std::string::npos)
        return std::nullopt;
    return DeviceEntry{text.substr(0, equals), text.substr(equals + 1)};
}

bool HasBlankEnds(const std::string& text)
{
    return !text.empty() && (Trim(text).size() != text.size());
}

// True when the line written for the entry reads back as the same entry.
bool IsWritable(const DeviceEntry& entry)
{
    const auto hasLineBreak = [](const std::string& text) {
        return text.find_first_of("\r\n") != std::string::npos;
    };
    return !entry.device.empty() && entry.device.front() != '#' &&
           entry.device.find('=') == std::string::npos && !hasLineBreak(entry.device) &&
           !hasLineBreak(entry.port) && !HasBlankEnds(entry.device) && !HasBlankEnds(entry.port);
}

// Rewrites the file in place without one line per given entry. In place, not replaced by a
// new file: a new file would escape the lock that other processes take on this one.
bool RewriteWithout(int fd, std::vector<DeviceEntry> toRemove)
{
    const std::optional<std::string> content = ReadAll(fd);
    if (!content)
        return false;
    std::string kept;
    for (const std::string& line : SplitLines(*content)) {
        const std::optional<DeviceEntry> entry = ParseLine(line);
        const auto match = entry ? std::find(toRemove.begin(), toRemove.end(), *entry) : toRemove.end();
        if (match != toRemove.end()) {
            toRemove.erase(match);
            continue;
        }
        kept += line + "\n";
    }
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, kept);
}

}  // namespace

std::string DeviceMap::DefaultPath()
{
    const char* path = std::getenv("VANTREL_DEVICEMAP");
    return path != nullptr && *path != '\0' ? std::string(path) : std::string(kDefaultPath);
}

DeviceMap::DeviceMap(std::string path) : m_path(std::move(path)) {}

std::vector<DeviceEntry> DeviceMap::Read() const
{
    const int fd = OpenFile(m_path, O_RDONLY);
    if (fd < 0)
        return {};
    const std::optional<std::string> content = Lock(fd, LOCK_SH) ? ReadAll(fd) : std::nullopt;
    ::close(fd);
    if (!content)
        return {};
    std::vector<DeviceEntry> entries;
    for (const std::string& line : SplitLines(*content)) {
        if (std::optional<DeviceEntry> entry = ParseLine(line))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

bool DeviceMap::Add(const std::vector<DeviceEntry>& entries)
{
    if (!std::all_of(entries.begin(), entries.end(), IsWritable))
        return false;
    std::string text;
    for (const DeviceEntry& entry : entries)
        text += entry.device + "=" + entry.port + "\n";
    const int fd = OpenFile(m_path, O_WRONLY | O_APPEND | O_CREAT);
    if (fd < 0)
        return false;
    const bool written = Lock(fd, LOCK_EX) && WriteAll(fd, text);
    ::close(fd);
    return written;
}

bool DeviceMap::Remove(const std::vector<DeviceEntry>& entries)
{
    const int fd = OpenFile(m_path, O_RDWR);
    if (fd < 0)
        return errno == ENOENT;
    const bool rewritten = Lock(fd, LOCK_EX) && RewriteWithout(fd, entries);
    ::close(fd);
    return rewritten;
}
