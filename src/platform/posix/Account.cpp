#include "platform/Account.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace vantrel {

std::string Account::HostName()
{
    std::array<char, 256> name{};
    if (gethostname(name.data(), name.size() - 1) != 0 || name[0] == '\0')
        return "unknown";
    return name.data();
}

std::string Account::LoginName()
{
    // The password database first: LOGNAME and USER are whatever the
    // environment was given.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return entry->pw_name;
    if (const char* name = std::getenv("LOGNAME"); name && *name)
        return name;
    return "unknown";
}

} // namespace vantrel
