#include "station/RunWorker.h"

#include <system_error>

namespace vantrel {

void RunWorker::Start(std::function<void()> body)
{
    m_running = 1;
    m_portLost = false;
    m_workerEnded = false;
    try {
        m_worker = std::thread([this, body = std::move(body)] {
            body();
            m_reading = false;
            m_workerEnded = true;
        });
    } catch (const std::system_error& error) {
        // Under a limit of memory or threads: no run, and the caller says
        // what could not be started.
        m_running = 0;
        m_workerEnded = true;
        throw std::system_error(error.code(), "cannot start the run's worker thread");
    }
}

void RunWorker::Join()
{
    if (m_worker.joinable())
        m_worker.join();
}

void RunWorker::BeginClosing()
{
    m_closing = true;
    m_running = 0;
    std::lock_guard lock(m_pauseMutex);
    m_pauseWake.notify_all();
}

void RunWorker::Pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_pauseMutex);
    m_pauseWake.wait_for(lock, duration, [this] { return m_closing.load(); });
}

} // namespace vantrel
