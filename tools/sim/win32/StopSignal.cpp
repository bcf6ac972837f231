#include "sim/StopSignal.h"

#include "platform/win32/SystemMessage.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace vantrel::sim {

namespace {

std::atomic<HANDLE> g_stopEvent{nullptr};

// Runs on a thread of its own that the system starts. Returning TRUE keeps
// the process alive for Ctrl+C and Ctrl+Break, so the loop ends as it
// chooses; when the console closes, the system ends the process once this
// returns, and the port goes with it.
BOOL WINAPI OnConsoleControl(DWORD event)
{
    const HANDLE stop = g_stopEvent.load();
    if (!stop)
        return FALSE;
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        SetEvent(stop);
        return TRUE;
    default:
        return FALSE;
    }
}

HANDLE Event(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

StopSignal::StopSignal() : m_handle(reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, TRUE, FALSE, nullptr)))
{
    if (!m_handle)
        throw std::runtime_error("stop event: " + SystemMessage(GetLastError()));
}

StopSignal::~StopSignal()
{
    HANDLE self = Event(m_handle);
    if (g_stopEvent.compare_exchange_strong(self, nullptr))
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    CloseHandle(Event(m_handle));
}

void StopSignal::Trigger() const
{
    SetEvent(Event(m_handle));
}

bool StopSignal::Triggered() const
{
    return WaitFor(std::chrono::milliseconds(0));
}

bool StopSignal::WaitFor(std::chrono::milliseconds timeout) const
{
    return WaitForSingleObject(Event(m_handle), static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

void StopSignal::CatchTerminationSignals() const
{
    g_stopEvent.store(Event(m_handle));
    SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

} // namespace vantrel::sim
