#include "app/CVantrelApp.h"

// A Windows program that shows a window has the desktop to show it on.
bool CVantrelApp::HasDisplay(const std::vector<std::string>&)
{
    return true;
}
