#include "app/CVantrelApp.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

bool CVantrelApp::HasDisplay(const std::vector<std::string>& args)
{
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM"))
        return true;
    return std::find(args.begin(), args.end(), "-platform") != args.end();
}
