#pragma once
// The station: the settings it runs on, the ports, log.txt, the external
// runner, the run's worker (bring-up and reading loop), the NMEA intake and
// its receiver, the TTFF test with its trial records, and the console. It
// knows no window: views subscribe to its events (StationListener) and call
// its operations; the window and the command line are two such views.
//
// Threads: the owner's thread (the window's UI thread, the command line's
// main thread) calls every operation; Run starts the worker, which brings the
// module up and reads until the run is stopped. Tick, Start, Stop and Send
// exchange on the ports from the owner's thread; the ports serialise that
// with the worker's reads. Where the owner waits for the worker it waits
// through the Waiter it gave, so that a window keeps serving its messages
// (an alert of the worker waits for them).
#include "nmea/NmeaFramer.h"
#include "nmea/NmeaReceiver.h"
#include "records/ResultsSender.h"
#include "records/TestPlan.h"
#include "serial/CMySerial.h"
#include "settings/BringUpStep.h"
#include "settings/CINI.h"
#include "settings/ModuleIdentity.h"
#include "settings/ModuleModel.h"
#include "settings/StationConfig.h"
#include "station/CRunnerProcess.h"
#include "station/RunLedger.h"
#include "station/RunWorker.h"
#include "station/StationListener.h"
#include "station/StationLog.h"
#include "station/TtffCycle.h"
#include "station/WireClock.h"
#include "stats/TrialRecord.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

class Station {
public:
    // Waits until `done` holds, serving what the owner's thread must serve
    // meanwhile; by default it only sleeps between looks.
    using Waiter = std::function<void(const std::function<bool()>& done)>;

    explicit Station(Waiter wait = {});
    // Ends the run as Close does.
    ~Station();
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // Before a run; a listener must outlive the station's worker.
    void Subscribe(StationListener& listener);

    // ---- settings (owner's thread) ----
    // Reads Config.ini of the working directory; a file that cannot be read
    // is told in a status line and the defaults are used.
    void LoadSettings();
    // Writes them with one rewrite of Config.ini, unless saving is off; a
    // failure is told once, until a save succeeds again.
    void SaveSettings();
    // False: the settings of this session are used but never saved, as a
    // command-line run wants, whose options are for that run alone.
    void SetSettingsSaved(bool saved) { m_settingsSaved = saved; }
    const StationConfig& Settings() const { return m_settings; }
    // The settings a run and the console use; takes effect at once for
    // what the intake reads (model, talkers), at the next Run for the ports.
    void SetSettings(const StationConfig& settings);
    // The operator accepted them (an OK of the settings dialog): Run and
    // Send may use them, and they are saved.
    void AcceptSettings(const StationConfig& settings);
    bool SettingsDone() const { return m_settingsDone; }
    bool AllTalkers() const { return m_allTalkers; }

    // ---- log.txt ----
    void OpenLog();
    bool LogOpen() const { return m_log.IsOpen(); }
    void SetDateSource(std::function<std::tm()> source) { m_log.SetDateSource(std::move(source)); }

    // ---- the run ----
    // Starts the worker: open the model's ports, bring the module up, read.
    // `timeLimit` bounds the bring-up's wait for NMEA output. Nothing
    // happens while a run is on.
    void Run(int timeLimit);
    // Ends the run and closes the ports, as the tool bar's Stop does.
    void StopRun();
    // Ends everything: the worker (its exchanges cancelled), the log, the
    // ports, the test and the runner. Safe to call more than once.
    void Close();
    StationPhase Phase() const { return m_phase; }
    bool Running() const { return m_run.Running(); }
    bool Reading() const { return m_run.Reading(); }
    bool WorkerEnded() const { return m_run.Ended(); }
    bool ModuleUp() const { return m_run.ModuleUp(); }
    bool PortLost() const { return m_run.PortLost(); }
    // [0] GPS port, [1] Main port, [2] PAIR port.
    const std::array<CMySerial, 3>& Ports() const { return m_ports; }
    CMySerial& GpsPort() { return m_ports[0]; }

    // ---- the external runner of the RX30 ----
    void WriteRunnerConfig();
    bool StartRunner(const std::string& mode);
    void StopRunner();

    // ---- the TTFF test (owner's thread) ----
    // Begins a test: the start type by its list position (WARM, COLD, HOT),
    // the module's identity asked for when it is not known yet, the module
    // restarted for the first trial. The module must be up.
    void StartTest(int startType, int timeLimit);
    // The 100 ms tick: counts the trial, books it when it passed or timed
    // out, restarts the module for the next one or ends the test.
    void Tick(int timeLimit, int testTimes);
    // The operator's Stop: the test ends, Stopped.
    void StopTest();
    bool Testing() const { return m_testing; }
    const TtffCycle& Cycle() const { return m_cycle; }
    const std::vector<TrialRecord>& TrialRecords() const { return m_cycle.Records(); }
    bool TrialFileWritten() const { return m_cycle.FileWritten(); }

    // ---- the record of the module tested (owner's thread) ----
    // A run is one module: StartTest begins one when none is open, and the
    // end of its last trial, Stop, a failure, a lost port or closing ends
    // it, judged by the test plan, told in a status line and as
    // OnRunEnded, and kept in results.db.
    //
    // The plan named by the operator; none: TestPlan.ini of the working
    // directory, which a folder may lack.
    void SetPlanFile(std::optional<std::filesystem::path> file) { m_planFile = std::move(file); }
    // Reads the plan afresh: the refusal's text when it is malformed, and
    // the plan in force is then kept. A test must not start on a refusal.
    std::optional<std::string> LoadPlan();
    const TestPlan& Plan() const { return m_plan; }
    // The next module's serial number: why the plan refuses it, or empty
    // when it is taken.
    std::string SetModuleSerial(const std::string& serial);
    // results.db; by default in the working directory.
    void SetResultsPath(std::filesystem::path path) { m_ledger.SetDatabasePath(std::move(path)); }
    // Begins the module's record before its bring-up, so that a failed
    // bring-up is recorded too (the command line's test does so).
    void BeginRecord();
    // Ends the open record as aborted: a signal, the station closing.
    void AbortRecord(const std::string& reason);
    // Once false, the run's end has been told (OnRunEnded), on whichever
    // thread ended it.
    bool RecordOpen() const
    {
        const std::lock_guard ending(m_recordEndMutex);
        return m_ledger.Open();
    }

    // ---- the line's results server (owner's thread) ----
    // With a server (Config.ini's ResultsServer=, or the one given here for
    // this session), Run starts a sender on its own thread that sends each
    // finished run and keeps the station's heartbeat; Close stops it, and
    // what was not sent waits in results.db for the next start or `results
    // sync`. A connection string with a password is refused in a status
    // line and nothing is sent. What the sender tells comes as info status
    // lines, on its thread.
    void SetResultsServer(std::optional<std::string> conninfo) { m_resultsServer = std::move(conninfo); }

    // ---- the console (owner's thread) ----
    // Sends an AT command on the Main port or an NMEA sentence on the GPS
    // port, opening the model's ports first; upper-cased as typed.
    ConsoleReply Send(const std::string& typed);

    // ---- the NMEA intake ----
    // One read of the GPS port: logged, shown, decoded. Throws LogWriteError
    // when log.txt refuses it. Tests and replays feed it without a port.
    void TakeNmeaRead(const std::string& read);
    // Forgets the text an earlier run left after its last CR.
    void StartNmeaIntake();
    void ResetSatelliteDisplay();
    // What the receiver decoded so far; on the worker thread of a run (a
    // listener of its updates), or while no run is on.
    const ReceiverState& Receiver() const { return m_receiver.State(); }
    // The fix flags that the tick reads, from any thread.
    bool Fixed() const { return m_fixed; }
    bool ChipFix() const { return m_chipFix; }
    float ChipTtff() const { return m_chipTtff; }
    bool NoPosition() const { return m_noPosition; }
    int FixQuality() const { return m_fixQuality; }
    int SatellitesInView() const { return m_satsInView; }
    // The sentence framed for sending: text, "*", two hex digits, CR LF.
    static std::string AddNmeaChecksum(const std::string& text);

private:
    // Tests set up states that the operator cannot make at once.
    friend class StationTestPeer;

    void Publish(const std::function<void(StationListener&)>& event);
    void Status(StatusLine::Level level, const std::string& text);
    void Info(const std::string& text) { Status(StatusLine::Level::Info, text); }
    void Fail(const std::string& text) { Status(StatusLine::Level::Fail, text); }
    void InfoLine(const std::string& text);
    void Alert(const std::string& text);
    void Enter(StationPhase to);
    bool EnterFrom(std::initializer_list<StationPhase> from, StationPhase to);
    void Wait(const std::function<bool()>& done);
    void ClosePorts();
    const ModuleModel* Model() const { return ModuleModel::OfIndex(m_model); }

    // The run (worker thread)
    void RunThread();
    void FailRun();
    // The names of the ports a model opens, from `settings` (false when one
    // is not chosen); opening them in order, each at its rate, reporting
    // the first that fails. The run and the console use them.
    bool CopyPortNames(const StationConfig& settings, std::span<const ModuleModel::PortOpening> openings);
    bool OpenPorts(const StationConfig& settings, std::span<const ModuleModel::PortOpening> openings);
    bool OpenPort(int index, int baud);
    // Why the port `name` did not open, with the errno of the refusal.
    void ReportOpenFailure(const std::string& name, const std::string& why, int error);
    void OpenModelPorts();
    void RunSteps(std::span<const BringUpStep> steps);
    std::string Expected(const BringUpStep& step) const;
    void BringUp();
    void BringUpThroughRunner();
    void ReadingLoop();
    [[noreturn]] void EndOnLostPort();

    // The test (owner's thread)
    // Restarts the module for the next trial as its model wants.
    bool SendRestart(int timeLimit);
    // A module of another make, by its protocol's restart other than SiRF's.
    bool SendProtocolRestart(const RestartProtocol& protocol, int timeLimit);
    // The module's identity through its protocol's queries, told once in a
    // status line; kept for the trial records. Either thread.
    void AskIdentity();
    ModuleIdentity Identity() const;
    // Ends the open record: `forced` with its reason, else as judged. Either thread.
    void EndRecord(std::optional<RunOutcome> forced, const std::string& reason);
    // Ends it as an error, for the reason of the last fail line.
    void EndRecordInError();
    void TellStore(const std::optional<std::string>& problem);
    // The results server in force; none without one.
    std::optional<std::string> ResultsServerText() const;
    void StartSender();
    void StopSender();
    // What the heartbeat tells, after a phase change or a run's start or end.
    void NoteBeat();
    std::string LastFailure() const;
    void TrialTimedOut();
    void TrialPassed();
    // The line that tells a trial's ticks fell a second or more behind.
    void TellTicksBehind(const TrialRecord& record);
    void RestartForNextTrial(int timeLimit, int testTimes);
    void EndTest(TestOutcome outcome);
    void RunnerBackToJob();
    // The tool bar's Stop ends the test under way with the run.
    void EndTestWithRun();
    // Why the test's results are not all in their files; empty when they are.
    std::string LostResults() const;
    const TrialRecord& RecordTrial(bool passed);
    void ArmWireClock();

    // The first fix of a trial, noted by the intake for the trial record.
    struct FixNote {
        std::optional<GeoPosition> position;
        std::optional<double> averageCn0;
        int usedSatellites = 0;
        std::vector<SystemCount> systems;
        bool signalNoted = false;
    };
    void NoteFirstFix(const ReceiverState& state);
    void NoteFixSignal(const ReceiverState& state);
    void ForgetFirstFix();
    FixNote FirstFixNote();

    // The intake (worker thread)
    void DispatchNmeaPiece(const std::string& piece);
    void TakeFixFlags(const ReceiverState& state, unsigned updated);
    void SatellitesCleared();

    bool OpenConsolePorts();
    ConsoleReply Exchange(const std::string& command);

    Waiter m_wait;
    std::vector<StationListener*> m_listeners;
    std::mutex m_phaseMutex;
    std::atomic<StationPhase> m_phase{StationPhase::Idle};

    StationConfig m_settings;
    CINI m_ini;
    // The settings file accessor is re-pointed before each use (Config.ini,
    // the runner's configuration); one user at a time.
    std::mutex m_iniMutex;
    bool m_settingsSaved = true;
    bool m_saveFailureShown = false;
    bool m_refusedTimeoutTold = false;
    std::atomic<bool> m_settingsDone{false};
    // What the worker's intake reads of the settings while they may change.
    std::atomic<int> m_model{0};
    std::atomic<bool> m_allTalkers{false};
    std::atomic<unsigned long> m_fixQualityBits{FixQualities::Standard().Bits()};

    // Before the ports, whose stream tap feeds it: it outlives them.
    WireClock m_wireClock;
    std::array<CMySerial, 3> m_ports;
    std::array<std::string, 3> m_portNames;
    RunWorker m_run;
    // The time limit of the run's NMEA wait and the settings of the run,
    // taken when Run was asked: the worker and the runner's starts read them.
    int m_runTimeLimit = 0;
    StationConfig m_runSettings;
    CRunnerProcess m_runner;
    StationLog m_log;
    // log.txt was to be written and could not be opened.
    bool m_logRefused = false;

    TtffCycle m_cycle;
    std::atomic<bool> m_testing{false};
    // A fail line was published while the test ran (either thread).
    std::atomic<bool> m_testFailed{false};

    mutable std::mutex m_identityMutex;
    // The identity of the run's module, and the last one told.
    ModuleIdentity m_identity;
    ModuleIdentity m_identityTold;

    // The record of the module under test.
    RunLedger m_ledger;
    std::optional<std::filesystem::path> m_planFile;
    TestPlan m_plan;
    std::string m_serial;
    // The last fail line, for the reason of a run that ends in an error.
    mutable std::mutex m_failureMutex;
    std::string m_lastFailure;
    // The module refused a restart during the test.
    std::atomic<bool> m_restartRefused{false};

    // The sender of finished runs: made by Run before the worker starts,
    // ended by Close after the worker has ended.
    std::optional<std::string> m_resultsServer;
    std::unique_ptr<ResultsSender> m_sender;
    // Held while a run is ended and told: the worker (a lost port) and the
    // owner (the test's end) may both end it, and the one that finds it
    // ended already must not return before the other has told the end.
    // Recursive, as a listener may end a run from what it is told.
    mutable std::recursive_mutex m_recordEndMutex;
    // The heartbeat's module and last outcome (either thread).
    std::mutex m_beatMutex;
    std::string m_beatStation;
    std::string m_beatSerial;
    std::string m_lastOutcome;
    std::string m_lastReason;

    std::mutex m_firstFixMutex;
    std::condition_variable m_fixNoted;
    FixNote m_firstFix;

    // Written by the intake on the worker thread, read by the tick.
    std::atomic<bool> m_chipFix{false};
    std::atomic<float> m_chipTtff{0.0f};
    std::atomic<bool> m_fixed{false};
    std::atomic<bool> m_noPosition{true};
    std::atomic<int> m_fixQuality{0};
    std::atomic<int> m_satsInView{0};
    // Worker thread only.
    NmeaFramer m_nmeaFramer;
    NmeaReceiver m_receiver;
};

} // namespace vantrel
