#include "platform/win32/StopEvent.h"

#include <string>

namespace vantrel {

namespace {

// In the session's own namespace: the parent and its children share it.
std::wstring NameOf(DWORD pid)
{
    return L"Local\\vantrel-stop-" + std::to_wstring(pid);
}

} // namespace

HANDLE StopEvent::CreateOwn()
{
    return CreateEventW(nullptr, FALSE, FALSE, NameOf(GetCurrentProcessId()).c_str());
}

bool StopEvent::Set(DWORD pid)
{
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, NameOf(pid).c_str());
    if (!event)
        return false;
    const bool set = SetEvent(event) != 0;
    CloseHandle(event);
    return set;
}

} // namespace vantrel
