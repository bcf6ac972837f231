#pragma once
// The station driven from the command line: made in the current directory
// (log.txt, the runner's files) on what Config.ini there holds, with the
// options laid over it and never saved. It prints every status line the
// station publishes as it comes, and every change of the information line
// as "info: TEXT", to `out`.
//
// Threads: the caller's thread runs every operation and the test's 100 ms
// tick; the station's worker publishes from its own thread, and the printer
// takes both under one lock.
#include "SettingsOverlay.h"
#include "station/Station.h"
#include "station/StationListener.h"

#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

namespace vantrel {

class StationSession : private vantrel::StationListener {
public:
    StationSession(std::ostream& out, const SettingsOverlay& overlay);
    ~StationSession();
    StationSession(const StationSession&) = delete;
    StationSession& operator=(const StationSession&) = delete;

    vantrel::Station& Station() { return m_station; }

    // Starts the run and waits until the reading loop runs (true), the run
    // has failed or `giveUp` holds (false). `timeLimit` bounds the wait for
    // NMEA output.
    bool RunUntilReading(int timeLimit, const std::function<bool()>& giveUp = {});
    // A TTFF test: the start type (0 WARM, 1 COLD, 2 HOT), the time limit of
    // a trial and the number of trials, ticked every 100 ms until it ends or
    // `giveUp` holds. True when the station says that every trial passed.
    bool RunTtff(int startType, int timeLimit, int trials, const std::function<bool()>& giveUp = {});
    // How the module's run ended; none while none has.
    std::optional<vantrel::RunOutcome> RunOutcome();
    // Waits until `done` holds, looking every few milliseconds.
    static void WaitUntil(const std::function<bool()>& done);

private:
    void OnStatus(const vantrel::StatusLine& line) override;
    void OnInfo(const std::string& text) override;
    void OnTestEnded(vantrel::TestOutcome outcome) override;
    void OnRunEnded(const vantrel::TestRun& run) override;
    void OnResultsProblem(const std::string& text) override;
    void Print(const std::string& line);

    std::ostream& m_out;
    std::mutex m_outMutex;
    // The information line as the window starts with it.
    std::string m_info = "INFO:";
    bool m_testEnded = false;
    vantrel::TestOutcome m_outcome = vantrel::TestOutcome::Stopped;
    // Either thread ends a run (a failed bring-up ends it on the worker's).
    std::optional<vantrel::RunOutcome> m_runOutcome;
    // Last: its worker prints through the members above.
    vantrel::Station m_station;
};

} // namespace vantrel
