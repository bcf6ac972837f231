// Windows calls a console control handler on a thread of its own, where
// locks may be taken: requests are queued for the waiting thread. After a
// close, log-off or shut-down request the process ends as soon as the
// handler returns, so the handler holds it until the station has finished
// (the source is stopped), within the few seconds Windows allows.
// Beside the console, the source watches the process's StopEvent, which a
// parent sets to stop it where no Ctrl+Break arrives: a Ctrl+Break as well.
#include "app/SignalSource.h"

#include "platform/win32/StopEvent.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>

namespace vantrel {

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
// The installed source's state, guarded by g_mutex.
bool g_installed = false;
std::deque<int> g_requests;

// Windows ends the process five seconds after a close request at the
// latest; the station gets most of that to write what it has.
constexpr auto kCloseGrace = std::chrono::milliseconds(4500);

int SignalOf(DWORD event)
{
    return event == CTRL_C_EVENT ? SIGINT : SIGTERM;
}

bool EndsProcessOnReturn(DWORD event)
{
    return event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
}

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    std::unique_lock lock(g_mutex);
    if (!g_installed)
        return FALSE;
    g_requests.push_back(SignalOf(event));
    g_changed.notify_all();
    if (EndsProcessOnReturn(event))
        g_changed.wait_for(lock, kCloseGrace, [] { return !g_installed; });
    return TRUE;
}

void Request(int signal)
{
    const std::lock_guard lock(g_mutex);
    if (!g_installed)
        return;
    g_requests.push_back(signal);
    g_changed.notify_all();
}

class ConsoleSignalSource : public SignalSource {
public:
    ConsoleSignalSource() : m_stop(StopEvent::CreateOwn()), m_quit(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        {
            const std::lock_guard lock(g_mutex);
            g_installed = true;
            g_requests.clear();
        }
        if (m_stop && m_quit)
            m_watcher = std::thread([this] { WatchStopEvent(); });
    }

    ~ConsoleSignalSource() override
    {
        Stop();
        if (m_quit)
            CloseHandle(m_quit);
        if (m_stop)
            CloseHandle(m_stop);
    }

    int Next() override
    {
        std::unique_lock lock(g_mutex);
        g_changed.wait(lock, [] { return !g_installed || !g_requests.empty(); });
        if (!g_installed)
            return 0;
        const int signal = g_requests.front();
        g_requests.pop_front();
        return signal;
    }

    void Stop() override
    {
        {
            const std::lock_guard lock(g_mutex);
            if (!g_installed)
                return;
            g_installed = false;
        }
        g_changed.notify_all();
        SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
        if (m_watcher.joinable()) {
            SetEvent(m_quit);
            m_watcher.join();
        }
    }

private:
    void WatchStopEvent() const
    {
        const HANDLE events[] = {m_quit, m_stop};
        while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
            Request(SIGTERM);
    }

    HANDLE m_stop;
    HANDLE m_quit;
    std::thread m_watcher;
};

} // namespace

std::string SignalSource::Name(int signal)
{
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

std::unique_ptr<SignalSource> SignalSource::Install()
{
    auto source = std::make_unique<ConsoleSignalSource>();
    if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE))
        return nullptr;
    return source;
}

} // namespace vantrel
