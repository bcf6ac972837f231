#include "sim/MapRegistration.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace vantrel::sim {

namespace {

// Holds the file open and exclusively locked for one edit.
class LockedFile {
public:
    explicit LockedFile(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666))
    {
        if (m_fd < 0)
            throw std::system_error(errno, std::generic_category(), "open " + path);
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int err = errno;
                ::close(m_fd);
                throw std::system_error(err, std::generic_category(), "flock " + path);
            }
        }
    }
    ~LockedFile() { ::close(m_fd); } // closing releases the lock
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    std::string ReadAll() const
    {
        std::string text;
        char buf[4096];
        ssize_t n;
        ::lseek(m_fd, 0, SEEK_SET);
        while ((n = ::read(m_fd, buf, sizeof buf)) > 0)
            text.append(buf, static_cast<std::size_t>(n));
        return text;
    }

    void ReplaceWith(const std::string& text) const
    {
        if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) != 0)
            throw std::system_error(errno, std::generic_category(), "truncate device map");
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw std::system_error(errno, std::generic_category(), "write device map");
            done += static_cast<std::size_t>(n);
        }
    }

private:
    int m_fd;
};

} // namespace

MapRegistration::MapRegistration(std::string path, std::vector<Entry> entries)
    : m_path(std::move(path))
{
    for (const auto& [device, port] : entries)
        m_lines.push_back(device + "=" + port);
    const LockedFile file(m_path);
    std::string text = file.ReadAll();
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    for (const auto& line : m_lines)
        text += line + '\n';
    file.ReplaceWith(text);
}

MapRegistration::~MapRegistration()
{
    try {
        const LockedFile file(m_path);
        const std::string text = file.ReadAll();
        std::string kept;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(pos, end - pos);
            if (std::find(m_lines.begin(), m_lines.end(), line) == m_lines.end())
                kept += line + '\n';
            pos = end + 1;
        }
        file.ReplaceWith(kept);
    } catch (const std::exception&) {
        // The map may have been removed by hand; there is nothing left to undo.
    }
}

std::string MapRegistration::DefaultPath()
{
    const char* env = std::getenv("VANTREL_DEVICEMAP");
    return env && *env ? env : "/tmp/vantrel-devicemap";
}

} // namespace vantrel::sim
