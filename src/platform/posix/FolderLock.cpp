#include "platform/FolderLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantrel {

struct FolderLock::Hold {
    int fd = -1;
};

namespace {

// The content of the holder's file.
std::string ContentOf(int fd)
{
    char text[512] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    return std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0);
}

} // namespace

std::unique_ptr<FolderLock> FolderLock::Take(const std::filesystem::path& folder, const std::string& holder,
                                             std::string& refusal)
{
    const std::string path = (folder / kFileName).string();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        refusal = "the folder cannot be locked: " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    int locked = -1;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int reason = errno;
        refusal = reason == EWOULDBLOCK ? "the folder is in use by " + HolderText(ContentOf(fd))
                                        : "the folder cannot be locked: " + path + ": " + std::strerror(reason);
        ::close(fd);
        return nullptr;
    }
    const std::string content = Content(holder, static_cast<unsigned long>(::getpid()));
    // The name is for the next one refused; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, content.data(), content.size(), 0);
    }
    return std::unique_ptr<FolderLock>(new FolderLock(std::make_unique<Hold>(Hold{fd})));
}

FolderLock::FolderLock(std::unique_ptr<Hold> hold) : m_hold(std::move(hold)) {}

FolderLock::~FolderLock()
{
    // The file stays: removing it would let a station waiting on this file
    // and one making a new file both hold a lock.
    [[maybe_unused]] const int emptied = ::ftruncate(m_hold->fd, 0);
    ::close(m_hold->fd);
}

} // namespace vantrel
