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
        if (!m_stop)
            m_stopBy = Clock::now() + kStopGrace;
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
    {
        std::lock_guard lock(m_mutex);
        m_beat = std::move(beat);
        m_beatChanged = true;
    }
    m_changed.notify_all();
}

bool ResultsSender::StopAsked() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

bool ResultsSender::Cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_stop && Clock::now() >= m_stopBy;
}

void ResultsSender::Loop()
{
    std::chrono::milliseconds pause = m_pauses.first;
    Clock::time_point nextPass = Clock::now();
    m_nextBeat = nextPass;
    bool passAsked = true;
    while (!StopAsked()) {
        // A pass when a run ended, after the pause that follows a failure,
        // and with each minute's heartbeat.
        if (passAsked || Clock::now() >= std::min(nextPass, m_nextBeat)) {
            if (Pass()) {
                pause = m_pauses.first;
                nextPass = Clock::time_point::max();
            } else {
                nextPass = Clock::now() + pause;
                pause = std::min(pause * 2, m_pauses.longest);
            }
        }
        const auto now = Clock::now();
        const bool due = now >= m_nextBeat;
        if (due)
            m_nextBeat = now + m_pauses.heartbeat;
        SendBeat(due);
        // A changed heartbeat wakes the thread only while the server is
        // there: else it waits for the next try, which connects again.
        const bool connected = m_server && !m_server->Broken();
        std::unique_lock lock(m_mutex);
        m_changed.wait_until(lock, std::min(nextPass, m_nextBeat),
                             [&] { return m_stop || m_woken || (connected && m_beatChanged); });
        passAsked = m_woken;
        m_woken = false;
    }
    // The phase the station closes in, if the server is there to hear it.
    SendBeat(false);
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
        auto connected = ResultsServer::Connect(m_conninfo, [this] { return Cancelled(); });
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
            OutboxDelivery::SendWaiting(*m_database, *m_server, [this] { return StopAsked(); });
        waiting = outcome.waiting;
        problem = outcome.problem;
    } else if (m_database) {
        const DatabaseResult<int> count = m_database->UnsentCount();
        if (count)
            waiting = *count.value;
    }
    if (!StopAsked())
        Tell(waiting, problem);
    return !problem;
}

void ResultsSender::SendBeat(bool due)
{
    if (!m_server || m_server->Broken())
        return;
    std::optional<StationBeat> beat;
    {
        std::lock_guard lock(m_mutex);
        const bool changed = m_beatChanged && m_beat != m_beatTold;
        m_beatChanged = false;
        if (!m_beat || (!due && !changed))
            return;
        beat = m_beat;
    }
    if (!m_server->Heartbeat(*beat)) {
        m_beatTold = beat;
        return;
    }
    // Lost on the way: told again once the server is back. A refused one
    // (a station row of another login) is tried again at the next minute;
    // it keeps no run waiting.
    if (m_server->Broken()) {
        std::lock_guard lock(m_mutex);
        m_beatChanged = true;
    }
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
