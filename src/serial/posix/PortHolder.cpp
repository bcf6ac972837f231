#include "serial/posix/PortHolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace vantrel {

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

bool IsNumber(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

// /proc/locks names a lock's file as MAJOR:MINOR:INODE, the numbers of the device in hex.
std::string LockedFileId(const struct stat& file)
{
    std::ostringstream id;
    id << std::hex;
    id.width(2);
    id.fill('0');
    id << major(file.st_dev) << ':';
    id.width(2);
    id << minor(file.st_dev) << ':' << std::dec << file.st_ino;
    return id.str();
}

// The process whose granted lock is on the file; 0 when none. Lines of waiting requests
// carry "->" and are passed over.
pid_t LockHolder(const std::string& procRoot, const struct stat& file)
{
    const std::string wanted = LockedFileId(file);
    std::ifstream locks(procRoot + "/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, id;
        if (fields >> number >> kind >> advisory >> mode >> pid >> id && kind != "->" && id == wanted && IsNumber(pid))
            return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
}

}  // namespace

std::vector<PortHolder> PortHolder::Find(const std::string& devicePath, const std::string& procRoot)
{
    struct stat wanted {};
    if (::stat(devicePath.c_str(), &wanted) != 0)
        return {};
    if (const pid_t locker = LockHolder(procRoot, wanted))
        return {{locker, CommandName(fs::path(procRoot) / std::to_string(locker))}};
    std::vector<PortHolder> holders;
    std::error_code error;
    for (fs::directory_iterator it(procRoot, error), end; !error && it != end && holders.size() < kMaxHolders;
         it.increment(error)) {
        const std::string pid = it->path().filename().string();
        if (IsNumber(pid) && HoldsFile(it->path(), wanted))
            holders.push_back({static_cast<pid_t>(std::stol(pid)), CommandName(it->path())});
    }
    return holders;
}

std::string PortHolder::Describe(const std::vector<PortHolder>& holders)
{
    std::string text;
    for (const PortHolder& holder : holders)
        text += (text.empty() ? "held by " : ", ") + holder.name + " (pid " + std::to_string(holder.pid) + ")";
    return text;
}

} // namespace vantrel
