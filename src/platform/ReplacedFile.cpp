/*
 * Write checks what stands at the name, has WriteNew fill a file under the name FreshNameBeside
 * picks, then renames that file over the old one. Errors come back as text and nullopt means
 * success. A fresh file that was made but could not be filled or renamed is removed before the
 * error is returned.
 */
#include "platform/ReplacedFile.h"

#include "platform/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <system_error>
#include <unistd.h>

namespace vantrel {

std::optional<std::string> ReplacedFile::Write(const std::filesystem::path& path, std::string_view contents)
{
    std::error_code unknown;
    const std::filesystem::file_status status = std::filesystem::status(path, unknown);
    // A name where nothing exists yet passes, so a first write works.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return path.string() + ": not a regular file";
    const std::filesystem::path fresh = FreshNameBeside(path);
    if (auto error = WriteNew(fresh, contents))
        return error;
    std::error_code renamed;
    std::filesystem::rename(fresh, path, renamed);
    if (renamed) {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        return path.string() + ": " + renamed.message();
    }
    return std::nullopt;
}

std::filesystem::path ReplacedFile::FreshNameBeside(const std::filesystem::path& path)
{
    // Hidden, and beside it: a rename within one folder is atomic.
    std::random_device random;
    const std::string suffix = std::to_string(random()) + std::to_string(random());
    // For out/page.html and a suffix of 1234 this gives out/.page.html.1234.new.
    return path.parent_path() / ("." + path.filename().string() + "." + suffix + ".new");
}

std::optional<std::string> ReplacedFile::WriteNew(const std::filesystem::path& path, std::string_view contents)
{
    std::string error;
    // O_EXCL fails when the name is taken, so returning here without a removal leaves another
    // writer's file alone.
    const int fd = RegularFile::Open(path.string(), O_WRONLY | O_CREAT | O_EXCL, error, 0666);
    if (fd < 0)
        return error;
    std::size_t written = 0;
    // write may take less than asked: if 4 of 10 bytes go, the next call sends the last 6.
    while (written < contents.size()) {
        const auto count = ::write(fd, contents.data() + written, static_cast<unsigned>(contents.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = path.string() + ": " + std::strerror(errno);
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    // A close can report a late write error; an earlier error is kept.
    if (::close(fd) != 0 && error.empty())
        error = path.string() + ": " + std::strerror(errno);
    if (error.empty())
        return std::nullopt;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return error;
}

} // namespace vantrel
