#pragma once
// What a station tells its views: typed events, each with the texts the
// station's operators know. A view subscribes before the station runs and
// overrides what it shows.
//
// Threads: an event is delivered on the thread that caused it, in the order
// it happened there. The run's worker publishes the bring-up's status lines,
// alerts, raw text, receiver updates and the end of the run; the thread that
// calls Start, Tick, Stop or Send (the window's UI thread, the command line's
// main thread) publishes the test's lines, trials, its end and console
// replies; the results server's sender publishes its info status lines
// ("results: N runs waiting ...") from its own thread. A listener must
// therefore take events from several threads at once and must not wait for
// the thread that calls the station.
#include "nmea/ReceiverState.h"
#include "records/TestRun.h"
#include "station/StationPhase.h"
#include "stats/TrialRecord.h"

#include <string>

namespace vantrel {

// A status line: its level and its text, as the status pane shows it.
struct StatusLine {
    enum class Level { Info, Pass, Fail };
    Level level = Level::Info;
    std::string text;
};

// How a TTFF test ended: every trial passed; a trial timed out, a restart
// failed or the module was lost; or the operator stopped it.
enum class TestOutcome { Passed, Failed, Stopped };

// A trial as the window's totals show it: a pass with its TTFF and the
// test's average so far, or a timeout.
struct TrialTotals {
    int trial = 0;
    bool passed = false;
    double ttff = 0;
    double average = 0;
};

// What Send made of a console command: a pass, a failure, or a note that
// it was not sent (no port, not supported).
struct ConsoleReply {
    enum class Kind { Pass, Fail, Note };
    Kind kind = Kind::Note;
    std::string text;
};

class StationListener {
public:
    virtual void OnStatus(const StatusLine& /*line*/) {}
    // The information line under the panes.
    virtual void OnInfo(const std::string& /*text*/) {}
    // What the operator must acknowledge before the run goes on (a box).
    virtual void OnAlert(const std::string& /*text*/) {}
    // Text for the raw pane: what the GPS port read (not empty).
    virtual void OnRaw(const std::string& /*text*/) {}
    // A note for the raw pane of what a restart sent.
    virtual void OnSent(const std::string& /*text*/) {}
    virtual void OnPhase(StationPhase /*phase*/) {}
    // The receiver decoded a piece of text; `updated` is its ReceiverUpdate
    // mask (ReceiverUpdate::Cleared alone when the display was blanked).
    virtual void OnReceiver(const ReceiverState& /*state*/, unsigned /*updated*/) {}
    // The module is about to be restarted for a trial.
    virtual void OnRestarting() {}
    virtual void OnTrial(const TrialRecord& /*record*/, const TrialTotals& /*totals*/) {}
    virtual void OnTestEnded(TestOutcome /*outcome*/) {}
    virtual void OnConsoleReply(const ConsoleReply& /*reply*/) {}
    // A module's run ended: its record as judged and kept.
    virtual void OnRunEnded(const TestRun& /*run*/) {}
    // results.db could not be opened or written: told once, until it works
    // again; the test goes on and ttff.csv keeps every trial.
    virtual void OnResultsProblem(const std::string& /*text*/) {}

protected:
    ~StationListener() = default;
};

} // namespace vantrel
