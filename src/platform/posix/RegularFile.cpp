#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

} // namespace

int RegularFile::Open(const std::string& path, int flags, std::string& error, mode_t mode)
{
    // Truncation waits until the file is known to be regular: truncating a
    // device or FIFO at the name is no business of ours.
    const bool truncate = (flags & O_TRUNC) != 0;
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, mode);
    if (fd < 0) {
        // A FIFO without a reader (ENXIO), a socket: say what is there.
        const int reason = errno;
        struct stat info {};
        const bool special = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
        error = path + ": " + (special ? std::string(KindOf(info.st_mode)) + ", not a regular file" : std::strerror(reason));
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = path + ": " + KindOf(info.st_mode) + ", not a regular file";
        ::close(fd);
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 || (truncate && ::ftruncate(fd, 0) != 0)) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

std::FILE* RegularFile::StreamOf(int fd, const char* mode)
{
    return ::fdopen(fd, mode);
}

} // namespace vantrel
