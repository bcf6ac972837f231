#include "settings/ProfileFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

bool ReadAll(int fd, std::string& bytes, std::size_t maxBytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) {
            return true;
        }
        if (got > 0 && bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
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

} // namespace

// O_NONBLOCK keeps a FIFO from hanging us; what is not a regular file is
// refused before a byte of it is read.
ProfileFile::Contents ProfileFile::Read(const fs::path& file, bool forWriting, std::size_t maxBytes)
{
    Contents contents;
    const int access = forWriting ? O_RDWR : O_RDONLY;
    const int fd = ::open(file.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        contents.state = errno == ENOENT ? State::Missing : State::Failed;
        contents.problem = std::strerror(errno);
        return contents;
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular) {
        contents.problem = "not a regular file";
    } else if (!ReadAll(fd, contents.bytes, maxBytes)) {
        contents.state = errno == EFBIG ? State::TooLarge : State::Failed;
        contents.problem = std::strerror(errno);
        contents.bytes.clear();
    } else {
        contents.state = State::Read;
        contents.permissions = info.st_mode & 07777;
    }
    ::close(fd);
    return contents;
}

bool ProfileFile::Replace(const fs::path& target, std::string_view bytes, const Contents* replaced)
{
    fs::path temp;
    const int fd = CreateBeside(target, temp);
    if (fd < 0) {
        return false;
    }
    bool written = WriteAll(fd, bytes) && (!replaced || ::fchmod(fd, replaced->permissions) == 0) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written; // close may report a delayed write error
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    SyncDirectoryOf(target);
    return true;
}

} // namespace vantrel
