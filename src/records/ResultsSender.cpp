#include "records/ResultsSender.h"

#include "records/OutboxDelivery.h"

#include <algorithm>

namespace vantrel {

ResultsSender::ResultsSender(std::filesystem::path database, std::string conninfo, Report report, Pauses pauses)
    : m_databasePath(std::move(database)), m_conninfo(std::move(conninfo)), m_report(std::move(report)),
      m_pauses(pauses)
{
}

ResultsSender::~ResultsSender()
{
    Stop();
}

void ResultsSender::Start()
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    m_thread = std::thread([this] { Loop(); });
}

void ResultsSender::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void ResultsSender::Wake()
{
    {
        std::lock_guard lock(m_mutex);
        m_woken = true;
    }
    m_changed.notify_all();
}

void ResultsSender::Beat(StationBeat beat)
{
    std::lock_guard lock(m_mutex);
    m_beat = std::move(beat);
}

bool ResultsSender::Stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void ResultsSender::Loop()
{
    std::chrono::milliseconds pause = m_pauses.first;
    m_nextBeat = std::chrono::steady_clock::now();
    while (!Stopping()) {
        const bool through = Pass();
        const auto now = std::chrono::steady_clock::now();
        SendBeat(now);
        // After a failure the next try comes after the pause, which grows;
        // else at the next heartbeat or run.
        std::chrono::steady_clock::time_point next = m_nextBeat;
        if (through) {
            pause = m_pauses.first;
        } else {
            next = std::min(next, now + pause);
            pause = std::min(pause * 2, m_pauses.longest);
        }
        std::unique_lock lock(m_mutex);
        m_changed.wait_until(lock, next, [this] { return m_stop || m_woken; });
        m_woken = false;
    }
}

void ResultsSender::EnsureConnections(std::optional<std::string>& problem)
{
    if (!m_database) {
        auto opened = ResultsDatabase::Open(m_databasePath.string());
        if (!opened) {
            problem = opened.error;
            return;
        }
        m_database = std::move(*opened.value);
    }
    if (m_server && m_server->Broken())
        m_server.reset();
    if (!m_server) {
        auto connected = ResultsServer::Connect(m_conninfo, [this] { return Stopping(); });
        if (!connected) {
            problem = connected.error;
            return;
        }
        m_server = std::move(*connected.value);
    }
}

bool ResultsSender::Pass()
{
    std::optional<std::string> problem;
    EnsureConnections(problem);
    std::optional<int> waiting;
    if (m_database && m_server) {
        const OutboxDelivery::Outcome outcome =
            OutboxDelivery::SendWaiting(*m_database, *m_server, [this] { return Stopping(); });
        waiting = outcome.waiting;
        problem = outcome.problem;
    } else if (m_database) {
        const DatabaseResult<int> count = m_database->UnsentCount();
        if (count)
            waiting = *count.value;
    }
    if (!Stopping())
        Tell(waiting, problem);
    return !problem;
}

void ResultsSender::SendBeat(std::chrono::steady_clock::time_point now)
{
    if (now < m_nextBeat)
        return;
    m_nextBeat = now + m_pauses.heartbeat;
    if (!m_server || m_server->Broken())
        return;
    std::optional<StationBeat> beat;
    {
        std::lock_guard lock(m_mutex);
        beat = m_beat;
    }
    if (!beat)
        return;
    // A refused heartbeat (a station row of another login) is tried again
    // at the next one; it keeps no run waiting.
    m_server->Heartbeat(*beat);
}

void ResultsSender::Tell(std::optional<int> waiting, const std::optional<std::string>& problem)
{
    if (!waiting || waiting == m_told)
        return;
    const std::string server = ResultsServer::Shown(m_conninfo);
    if (*waiting == 0) {
        // Nothing was told before: a station whose runs all went at once
        // says nothing.
        if (m_told)
            m_report("results: every run is on the server " + server);
    } else {
        std::string text = "results: " + std::to_string(*waiting) + (*waiting == 1 ? " run" : " runs") +
                           " waiting for the server " + server;
        if (problem)
            text += " (" + *problem + ")";
        m_report(text);
    }
    m_told = waiting;
}

} // namespace vantrel
