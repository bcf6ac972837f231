#pragma once
// Sends results.db's finished runs to the results server on a thread of its
// own, so that no test and no window ever waits for the network, and keeps
// the station's heartbeat on the server.
//
// A pass sends what waits (OutboxDelivery) when the sender starts, when a
// run ended (Wake), and after a pause: a server that is away, slow or
// refusing is tried again after 1 s, then 2 s, 4 s ... up to 60 s; a pass
// that went through starts the pauses from 1 s again. The heartbeat goes
// every minute while the sender runs, and as soon as it changes (the
// station's phase) while the server is connected: only the latest counts,
// a burst of changes goes as one. A change while the server is away goes
// once it is back.
//
// Stop has the last word go: the run being sent may finish and the
// heartbeat that changed goes (the phase the station closes in), within
// kStopGrace; then every wait on the network is cancelled and ends within
// a tenth of a second, as when the server is away. Runs not sent by then
// wait in results.db.
//
// What the operator learns comes through the Report callback, on the
// sender's thread: "results: N runs waiting for the server ..." once each
// time the count changes, and a line when none waits any more. The
// connection string is never in them, only what ResultsServer::Shown makes
// of it.
#include "records/ResultsDatabase.h"
#include "records/ResultsServer.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vantrel {

class ResultsSender {
public:
    using Report = std::function<void(const std::string& text)>;
    struct Pauses {
        std::chrono::milliseconds first{1000};
        std::chrono::milliseconds longest{60000};
        std::chrono::milliseconds heartbeat{60000};
    };

    // `conninfo` must have passed ResultsServer::Refusal.
    ResultsSender(std::filesystem::path database, std::string conninfo, Report report, Pauses pauses);
    ResultsSender(std::filesystem::path database, std::string conninfo, Report report)
        : ResultsSender(std::move(database), std::move(conninfo), std::move(report), Pauses{})
    {
    }
    // Stops the thread.
    ~ResultsSender();
    ResultsSender(const ResultsSender&) = delete;
    ResultsSender& operator=(const ResultsSender&) = delete;

    void Start();
    // How long Stop lets the run being sent and the last heartbeat take
    // before it cancels what still waits on the network.
    static constexpr std::chrono::milliseconds kStopGrace{100};

    // Ends the thread, within kStopGrace and a tenth of a second: a run
    // being sent that has not committed by then is rolled back by the
    // server.
    void Stop();
    // A run ended: a pass now.
    void Wake();
    // What the heartbeat tells from now on; told at once when it differs
    // from the last one told. Never waits for the network.
    void Beat(StationBeat beat);

private:
    using Clock = std::chrono::steady_clock;
    void Loop();
    // One pass; whether the server took everything it was given.
    bool Pass();
    void EnsureConnections(std::optional<std::string>& problem);
    // The heartbeat, when `due` (a minute since the last) or changed.
    void SendBeat(bool due);
    void Tell(std::optional<int> waiting, const std::optional<std::string>& problem);
    // Stop was asked: no new run is begun.
    bool StopAsked() const;
    // The grace has passed too: waits on the network end.
    bool Cancelled() const;

    const std::filesystem::path m_databasePath;
    const std::string m_conninfo;
    const Report m_report;
    const Pauses m_pauses;

    // The sender's thread alone.
    std::unique_ptr<ResultsDatabase> m_database;
    std::unique_ptr<ResultsServer> m_server;
    std::optional<int> m_told; // the count last told
    Clock::time_point m_nextBeat{};
    std::optional<StationBeat> m_beatTold; // the last the server took

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    Clock::time_point m_stopBy{}; // with m_stop: the end of the grace
    bool m_woken = false;
    std::optional<StationBeat> m_beat;
    bool m_beatChanged = false; // m_beat is not told yet
    std::thread m_thread;
};

} // namespace vantrel
