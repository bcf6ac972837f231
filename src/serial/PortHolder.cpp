#include "serial/PortHolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    if (S_ISCHR(a.st_mode) || S_ISBLK(a.st_mode))
        return (a.st_mode & S_IFMT) == (b.st_mode & S_IFMT) && a.st_rdev == b.st_rdev;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool HoldsFile(const fs::path& process, const struct stat& wanted)
{
    std::error_code error;
    for (fs::directory_iterator it(process / "fd", error), end; !error && it != end; it.increment(error)) {
        struct stat status {};
        // stat follows the descriptor's link to the open file itself, deleted or renamed.
        if (::stat(it->path().c_str(), &status) == 0 && SameFile(status, wanted))
            return true;
    }
    return false;
}

std::string CommandName(const fs::path& process)
{
    std::ifstream file(process / "comm");
    std::string name;
    std::getline(file, name);
    std::replace_if(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }, '?');
    return name.empty() ? "?" : name;
}

bool IsProcessDirectory(const fs::path& entry)
{
    const std::string name = entry.filename().string();
    return !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<PortHolder> PortHolder::Find(const std::string& devicePath, const std::string& procRoot)
{
    struct stat wanted {};
    if (::stat(devicePath.c_str(), &wanted) != 0)
        return std::nullopt;
    std::error_code error;
    for (fs::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
        if (IsProcessDirectory(it->path()) && HoldsFile(it->path(), wanted))
            return PortHolder{static_cast<pid_t>(std::stol(it->path().filename().string())), CommandName(it->path())};
    }
    return std::nullopt;
}

std::string PortHolder::Text() const
{
    return "held by " + name + " (pid " + std::to_string(pid) + ")";
}
