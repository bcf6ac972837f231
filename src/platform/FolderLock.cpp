#include "platform/FolderLock.h"

namespace vantrel {

std::string FolderLock::Content(const std::string& holder, unsigned long pid)
{
    return holder + "\n" + std::to_string(pid) + "\n";
}

std::string FolderLock::HolderText(std::string_view content)
{
    const std::size_t line = content.find('\n');
    const std::string_view name = content.substr(0, line);
    std::string_view pid = line == std::string_view::npos ? std::string_view() : content.substr(line + 1);
    pid = pid.substr(0, pid.find('\n'));
    return (name.empty() ? std::string("another station") : std::string(name)) + " (pid " +
           (pid.empty() ? std::string("?") : std::string(pid)) + ")";
}

} // namespace vantrel
