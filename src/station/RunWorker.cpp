#include "station/RunWorker.h"

namespace vantrel {

void RunWorker::Start(std::function<void()> body)
{
    m_running = 1;
    m_portLost = false;
    m_workerEnded = false;
    m_worker = std::thread([this, body = std::move(body)] {
        body();
        m_reading = false;
        m_workerEnded = true;
    });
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
