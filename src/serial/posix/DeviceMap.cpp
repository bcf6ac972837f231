#include "serial/posix/DeviceMap.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr const char* kBlanks = " \t";
constexpr const char* kPidMark = "# pid ";
constexpr const char* kSimulatorDevice = "/vantrel-sim/";

// One line of the file as written, with the entry it holds and the pid of its writer (0
// when none is known). A pid mark line is kept apart: it belongs to the entry after it.
struct MapLine {
    std::string text;
    std::optional<DeviceEntry> entry;
    pid_t writer = 0;
    bool pidMark = false;
};

struct OpenedMap {
    int fd = -1;
    bool missing = false;
    std::string error;
};

std::string Describe(const std::string& path, const std::string& problem)
{
    return "device map " + path + ": " + problem;
}

bool Lock(int fd, int operation)
{
    int result = -1;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Opens without following a link and without waiting for a FIFO's writer or a device, then
// refuses what is not the user's own regular file before anything is read.
OpenedMap OpenMap(const std::string& path, int flags)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT)
            return {-1, true, {}};
        const std::string problem = errno == ELOOP ? "a symbolic link, not followed" : std::generic_category().message(errno);
        return {-1, false, Describe(path, problem)};
    }
    struct stat status {};
    const std::string distrust =
        ::fstat(fd, &status) != 0 ? std::generic_category().message(errno) : DeviceMap::FileDistrust(status, ::geteuid());
    if (!distrust.empty()) {
        ::close(fd);
        return {-1, false, Describe(path, distrust)};
    }
    return {fd, false, {}};
}

// The whole file, or nothing when it is larger than the cap.
std::optional<std::string> ReadCapped(int fd)
{
    std::string content;
    char chunk[4096];
    ::lseek(fd, 0, SEEK_SET);
    while (content.size() <= DeviceMap::kMaxFileBytes) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0)
            content.append(chunk, static_cast<std::size_t>(n));
        else if (n == 0)
            return content;
        else if (errno != EINTR)
            return std::nullopt;
    }
    return std::nullopt;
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

std::optional<DeviceEntry> ParseEntry(const std::string& line)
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

// The positive decimal number that makes up all of text, or 0.
pid_t ParsePid(const std::string& text)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return static_cast<pid_t>(std::strtol(text.c_str(), nullptr, 10));
}

pid_t PidOfMark(const std::string& line)
{
    return line.rfind(kPidMark, 0) == 0 ? ParsePid(Trim(line.substr(std::char_traits<char>::length(kPidMark)))) : 0;
}

// The simulator names itself in its device names: "/vantrel-sim/VERSION/PID/ROLE".
pid_t PidOfSimulatorDevice(const std::string& device)
{
    if (device.rfind(kSimulatorDevice, 0) != 0)
        return 0;
    const std::size_t version = std::char_traits<char>::length(kSimulatorDevice);
    const std::size_t pidStart = device.find('/', version);
    const std::size_t pidEnd = pidStart == std::string::npos ? pidStart : device.find('/', pidStart + 1);
    return pidEnd == std::string::npos ? 0 : ParsePid(device.substr(pidStart + 1, pidEnd - pidStart - 1));
}

bool WriterRuns(pid_t writer)
{
    return writer <= 0 || ::kill(writer, 0) == 0 || errno != ESRCH;
}

// The file's lines; lines longer than the cap are left out and counted.
std::vector<MapLine> ParseFile(const std::string& content, std::size_t& overlong)
{
    std::vector<MapLine> lines;
    pid_t markedWriter = 0;
    overlong = 0;
    for (const std::string& text : SplitLines(content)) {
        if (text.size() > DeviceMap::kMaxLineBytes) {
            ++overlong;
            markedWriter = 0;
            continue;
        }
        MapLine line{text, ParseEntry(text)};
        if (const pid_t mark = PidOfMark(text)) {
            line.pidMark = true;
            line.writer = mark;
        } else if (line.entry) {
            line.writer = markedWriter != 0 ? markedWriter : PidOfSimulatorDevice(line.entry->device);
        }
        markedWriter = line.pidMark ? line.writer : 0;
        lines.push_back(std::move(line));
    }
    return lines;
}

bool IsLive(const MapLine& line)
{
    return !line.entry || WriterRuns(line.writer);
}

// The lines to write back: without the entries of ended writers and the given ones (one
// line each), and without pid marks whose entry goes.
std::string Kept(const std::vector<MapLine>& lines, std::vector<DeviceEntry> toRemove)
{
    std::vector<bool> keep(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const MapLine& line = lines[i];
        const auto match = line.entry ? std::find(toRemove.begin(), toRemove.end(), *line.entry) : toRemove.end();
        if (match != toRemove.end())
            toRemove.erase(match);
        else
            keep[i] = IsLive(line);
    }
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool markOfKeptEntry = i + 1 < lines.size() && keep[i + 1] && lines[i + 1].entry &&
                                     lines[i + 1].writer == lines[i].writer;
        if (keep[i] && (!lines[i].pidMark || markOfKeptEntry))
            text += lines[i].text + "\n";
    }
    return text;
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
           !hasLineBreak(entry.port) && !HasBlankEnds(entry.device) && !HasBlankEnds(entry.port) &&
           entry.device.size() + 1 + entry.port.size() <= DeviceMap::kMaxLineBytes;
}

// Rewrites the file in place. In place, not replaced by a new file: a new file would escape
// the lock that other processes take on this one.
bool Rewrite(int fd, const std::string& text)
{
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, text);
}

}  // namespace

std::string DeviceMap::DefaultPath()
{
    const char* path = std::getenv("VANTREL_DEVICEMAP");
    return path != nullptr && *path != '\0' ? std::string(path) : PrivatePath();
}

std::string DeviceMap::PrivatePath()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && *runtime == '/')
        return std::string(runtime) + "/vantrel/devicemap";
    return "/tmp/vantrel-" + std::to_string(::geteuid()) + "/devicemap";
}

std::string DeviceMap::FileDistrust(const struct stat& status, uid_t user)
{
    if (!S_ISREG(status.st_mode))
        return "not a regular file";
    if (status.st_uid != user)
        return "belongs to another user";
    if ((status.st_mode & S_IWOTH) != 0)
        return "writable by every user";
    return {};
}

std::string DeviceMap::FolderDistrust(const struct stat& status, uid_t user)
{
    if (!S_ISDIR(status.st_mode))
        return "not a folder";
    if (status.st_uid != user)
        return "belongs to another user";
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return "open to other users";
    return {};
}

DeviceMap::DeviceMap(std::string path) : m_path(std::move(path))
{
    if (m_path == PrivatePath())
        m_privateFolder = m_path.substr(0, m_path.rfind('/'));
}

std::string DeviceMap::FolderError(bool create) const
{
    if (m_privateFolder.empty())
        return {};
    if (create && ::mkdir(m_privateFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return "device map folder " + m_privateFolder + ": " + std::generic_category().message(errno);
    struct stat status {};
    if (::lstat(m_privateFolder.c_str(), &status) != 0)
        return errno == ENOENT && !create ? std::string()
                                          : "device map folder " + m_privateFolder + ": " + std::generic_category().message(errno);
    const std::string distrust = FolderDistrust(status, ::geteuid());
    return distrust.empty() ? distrust : "device map folder " + m_privateFolder + ": " + distrust;
}

bool DeviceMap::Fail(std::string error)
{
    m_error = std::move(error);
    return false;
}

DeviceMapContent DeviceMap::ReadChecked() const
{
    if (std::string error = FolderError(false); !error.empty())
        return {{}, std::move(error)};
    const OpenedMap map = OpenMap(m_path, O_RDONLY);
    if (map.fd < 0)
        return {{}, map.error};
    const std::optional<std::string> content = Lock(map.fd, LOCK_SH) ? ReadCapped(map.fd) : std::nullopt;
    ::close(map.fd);
    if (!content)
        return {{}, Describe(m_path, "unreadable or larger than 1 MiB")};
    std::size_t overlong = 0;
    DeviceMapContent result;
    for (const MapLine& line : ParseFile(*content, overlong)) {
        if (line.entry && IsLive(line))
            result.entries.push_back(*line.entry);
    }
    if (overlong > 0)
        result.error = Describe(m_path, std::to_string(overlong) + " line(s) longer than " +
                                            std::to_string(kMaxLineBytes) + " bytes left out");
    return result;
}

std::vector<DeviceEntry> DeviceMap::Read() const
{
    return ReadChecked().entries;
}

bool DeviceMap::Add(const std::vector<DeviceEntry>& entries)
{
    m_error.clear();
    if (!std::all_of(entries.begin(), entries.end(), IsWritable))
        return Fail(Describe(m_path, "an entry would not read back as itself"));
    if (std::string error = FolderError(true); !error.empty())
        return Fail(std::move(error));
    const OpenedMap map = OpenMap(m_path, O_RDWR | O_CREAT);
    if (map.fd < 0)
        return Fail(map.error);
    std::optional<std::string> content = Lock(map.fd, LOCK_EX) ? ReadCapped(map.fd) : std::nullopt;
    bool written = false;
    if (content) {
        std::size_t overlong = 0;
        std::string text = Kept(ParseFile(*content, overlong), {});
        const std::string mark = kPidMark + std::to_string(::getpid()) + "\n";
        for (const DeviceEntry& entry : entries)
            text += mark + entry.device + "=" + entry.port + "\n";
        written = Rewrite(map.fd, text);
    }
    ::close(map.fd);
    return written || Fail(Describe(m_path, content ? "write failed" : "unreadable or larger than 1 MiB"));
}

bool DeviceMap::Remove(const std::vector<DeviceEntry>& entries)
{
    m_error.clear();
    if (std::string error = FolderError(false); !error.empty())
        return Fail(std::move(error));
    const OpenedMap map = OpenMap(m_path, O_RDWR);
    if (map.missing)
        return true;
    if (map.fd < 0)
        return Fail(map.error);
    const std::optional<std::string> content = Lock(map.fd, LOCK_EX) ? ReadCapped(map.fd) : std::nullopt;
    std::size_t overlong = 0;
    const bool rewritten = content && Rewrite(map.fd, Kept(ParseFile(*content, overlong), entries));
    ::close(map.fd);
    return rewritten || Fail(Describe(m_path, content ? "write failed" : "unreadable or larger than 1 MiB"));
}

} // namespace vantrel
