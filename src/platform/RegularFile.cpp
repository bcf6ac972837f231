#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace vantrel {

std::FILE* RegularFile::OpenStream(const std::string& path, const char* mode, std::string& error)
{
    const std::string_view kind(mode);
    int flags = O_RDONLY;
    if (kind.starts_with('w'))
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (kind.starts_with('a'))
        flags = (kind.find('+') != std::string_view::npos ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
    const int fd = Open(path, flags, error);
    if (fd < 0)
        return nullptr;
    std::FILE* file = StreamOf(fd, mode);
    if (!file) {
        error = path + ": " + std::strerror(errno);
        ::close(fd);
    }
    return file;
}

} // namespace vantrel
