#pragma once
// The station's main window and central object: every operation of the
// station is one of its members. It holds the ports, the settings, the
// station log (StationLog), the receiver and its satellite table, the run's
// worker and its flags (RunWorker) and the TTFF test's counters (TtffCycle).
//
// Threads: handlers, timer ticks and modal dialogs run on the UI thread; the
// worker of a run changes controls through the dialog's locked state. Flags
// shared between the two are atomics; the satellite table has its own lock.
#include "controls/CColorStatic.h"
#include "controls/CMapStatic.h"
#include "controls/SatChannel.h"
#include "framework/CDialog.h"
#include "mainwnd/CRunnerProcess.h"
#include "mainwnd/RunWorker.h"
#include "mainwnd/StationLog.h"
#include "mainwnd/TtffCycle.h"
#include "mainwnd/WireClock.h"
#include "nmea/NmeaField.h"
#include "nmea/NmeaFramer.h"
#include "nmea/NmeaReceiver.h"
#include "serial/CMySerial.h"
#include "settings/BringUpStep.h"
#include "settings/CINI.h"
#include "settings/ModuleModel.h"
#include "settings/SettingsOwner.h"
#include "stats/TrialRecord.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SET;

class CVantrelDlg : public CDialog, public SettingsOwner {
public:
    explicit CVantrelDlg(IHost& host);
    ~CVantrelDlg() override;

    // Status pane and raw pane, from either thread.
    void AppendStatus(const std::string& text);
    void AppendRaw(const std::string& text);
    void OpenLog();
    bool LogOpen() const { return m_log.IsOpen(); }
    // The date that OpenLog writes; the local date unless a test sets another.
    void SetDateSource(std::function<std::tm()> source) { m_log.SetDateSource(std::move(source)); }

    void LoadSettings();
    // Saves the record with one rewrite of Config.ini; a failure is told in
    // the status pane once, until a save succeeds again.
    void SaveSettings();
    // False: the settings of this session are used but never saved, as a
    // command-line run wants, whose options are for that run alone.
    void SetSettingsSaved(bool saved) { m_settingsSaved = saved; }
    SET* Settings() const { return m_set.get(); }

    // The external runner of the RX30.
    void WriteRunnerConfig();
    bool StartRunner(const std::string& mode);
    void StopRunner();

    // The worker of a run: 1 when the reading loop ended because the run
    // was stopped, 0 after a failure.
    int RunThread();
    // True once the worker of the last run has ended (or none was started).
    bool WorkerEnded() const { return m_run.Ended(); }
    // True while the worker of the current run is in its reading loop.
    bool Reading() const { return m_run.Reading(); }
    // A run is on: its worker brings the module up or reads.
    bool Running() const { return m_run.Running(); }
    // The module answered its bring-up and its ports are open.
    bool ModuleUp() const { return m_run.ModuleUp(); }
    // [0] GPS port, [1] Main port, [2] PAIR port.
    const std::array<CMySerial, 3>& Ports() const { return m_ports; }
    // The GPS port, for a watcher of what it receives (a tap of its replies).
    CMySerial& GpsPort() { return m_ports[0]; }

    // Restarts the module for the next TTFF trial.
    bool SendRestart(int model);
    // The counters and the phase of the TTFF test (UI thread).
    const TtffCycle& Cycle() const { return m_cycle; }
    // The trials of the current or last TTFF test, in order (UI thread). Each
    // is also appended to ttff.csv in the working directory, beside log.txt.
    const std::vector<TrialRecord>& TrialRecords() const { return m_cycle.Records(); }
    // False once a record could not be appended to ttff.csv.
    bool TrialFileWritten() const { return m_cycle.FileWritten(); }

    // A copy of the satellite table, taken under its lock.
    SatTable SatelliteTable() const;
    // What the sky view marks: the table's twelve channels, or with every
    // system's talkers every satellite in view, labelled with its system.
    SkyMarks SkySatellites() const;
    // The count of satellites in view that the last GSV message gave; 0 after
    // the satellite display was blanked.
    int SatellitesInView() const { return m_satsInView; }
    // What the receiver has decoded so far; on the worker thread of a run
    // (a watcher of the intake), or while no run is on.
    const ReceiverState& Receiver() const { return m_receiver.State(); }
    // The fix flags that the TTFF tick reads, from either thread.
    bool Fixed() const { return m_fixed; }
    bool ChipFix() const { return m_chipFix; }
    float ChipTtff() const { return m_chipTtff; }
    // The last GGA had no time and no position; its quality field.
    bool NoPosition() const { return m_noPosition; }
    int FixQuality() const { return m_fixQuality; }

    // Who watches the receiver view as it changes (a monitor of its epochs):
    // called on the worker thread after each piece of received text has been
    // handled. Set it while no run is on; it must not wait for the UI thread.
    void WatchNmeaIntake(std::function<void()> pieceHandled) { m_pieceHandled = std::move(pieceHandled); }

    // NMEA intake, on the worker thread of a run: one read of the GPS port.
    void ReadNmea();
    // Logs, shows and handles the text of one read; throws LogWriteError when
    // log.txt refuses it. Tests and replays feed it without a port.
    void TakeNmeaRead(const std::string& strRead);
    // Forgets the text an earlier run left after its last CR; the reading
    // loop calls it before its first read.
    void StartNmeaIntake();
    void ResetSatelliteDisplay();
    static NmeaFields SplitNmeaFields(std::string_view sentence);
    // The sentence framed for sending: text, "*", two hex digits, CR LF.
    static std::string AddNmeaChecksum(const std::string& text);

    // Handlers routed by the message map.
    void OnStart();
    void OnStop();
    void SendCommand();
    void OnContinue();
    void OnPause();
    void OnSetup();
    void OnRun();
    void OnToolbarStop();
    void OnDel();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool PreTranslateMessage(const Msg& msg) override;
    void OnDestroy() override;
    void OnTimer(int id) override;
    void OnSysCommand(unsigned command) override;
    bool OnCmdMsg(Notify code, int id) override;

private:
    // Tests set up states that the operator cannot make at once.
    friend class CVantrelDlgTestPeer;

    // What the settings dialog tells its owner.
    void OfferHotStart(bool offered) override;
    void StopRunForNewSettings() override;
    void SettingsAccepted() override;
    void StoredPortMissing(const std::string& port, const std::string& name) override;

    void CloseLog();
    void ClosePorts();

    // Run
    void PausePumping(std::chrono::milliseconds duration);
    void WorkerPause(std::chrono::milliseconds duration);
    void EndWorker();
    int FailRun();
    // Run and the console: the names of the ports a model opens, copied
    // from the settings (false when one is not chosen); opening them in
    // order, each at its rate, reporting the first that fails.
    bool CopyPortNames(std::span<const ModuleModel::PortOpening> openings);
    bool OpenPorts(std::span<const ModuleModel::PortOpening> openings);
    bool OpenPort(int index, int baud);
    void ReportOpenFailure(const CMySerial& port, const std::string& name);
    void OpenModelPorts();
    void RunSteps(std::span<const BringUpStep> steps);
    std::string Expected(const BringUpStep& step) const;
    void BringUp();
    void BringUpThroughRunner();
    void ReadingLoop();
    // Says that the GPS port was lost and ends the run.
    [[noreturn]] void EndOnLostPort();

    // TTFF cycle
    void TrialTimedOut();
    void TrialPassed();
    void RestartForNextTrial();
    void EndOfTest();

    // Trial records
    const TrialRecord& RecordTrial(bool passed);
    void ArmWireClock();
    void NoteFirstFix(const ReceiverState& state);
    void NoteFixSignal(const ReceiverState& state);
    void ForgetFirstFix();
    // What the worker noted of the first fix, waiting briefly for the end of
    // its epoch when the tick comes while the worker is still inside it.
    struct FixNote {
        std::optional<GeoPosition> position;
        std::optional<double> averageCn0;
        int usedSatellites = 0;
        std::vector<SystemCount> systems;
        bool signalNoted = false;
    };
    FixNote FirstFixNote();

    // Console
    void ShowOutcome(const std::string& text, COLORREF colour);
    bool OpenConsolePorts();

    // Each piece goes to the receiver; then the sentence handlers, in the
    // order of the receiver's table, paint what the piece updated.
    void DispatchNmeaPiece(const std::string& piece);
    void OnPglorFix(const ReceiverState& state, unsigned updated);
    void OnGga(const ReceiverState& state, unsigned updated);
    void OnRmc(const ReceiverState& state, unsigned updated);
    void OnGsa(const ReceiverState& state, unsigned updated);
    void OnGsv(const ReceiverState& state, unsigned updated);
    void PaintSatellitesCleared();
    void UpdatePowerVerdict(const ReceiverState& state);
    void MarkSky(const ReceiverState& state);

    std::unique_ptr<SET> m_set;
    // The settings file accessor is re-pointed before each use; one user at a time.
    std::mutex m_iniMutex;
    CINI m_ini;
    std::atomic<bool> m_settingsDone{false};
    // Whether the receiver reads every system's talkers (the record's choice,
    // for the worker); whether Config.ini holds the key.
    std::atomic<bool> m_allTalkers{false};
    bool m_talkersStored = false;
    bool m_settingsSaved = true;
    bool m_saveFailureShown = false;
    // The missing stored ports already told of in the status pane.
    std::vector<std::string> m_missingPortsTold;
    // Exchanged with the window's edits and boxes on the UI thread.
    int m_startType = 0;
    int m_testTimes = 0;
    int m_timeLimit = 0;
    int m_saveLog = 0;
    std::string m_jobId;

    // Before the ports, whose stream tap feeds it: it outlives them.
    WireClock m_wireClock;
    std::array<CMySerial, 3> m_ports;
    std::array<std::string, 3> m_portNames;
    RunWorker m_run;
    // The time limit of the run's NMEA wait, taken by Run before the worker
    // starts; m_timeLimit itself belongs to the UI thread's data exchange.
    int m_runTimeLimit = 0;
    CRunnerProcess m_runner;
    StationLog m_log;
    std::atomic<bool> m_showRaw{true};

    TtffCycle m_cycle;
    // Written by the GGA and GSV handlers: the position of the first fix
    // since the last GGA without one, and the signal of the used satellites
    // at the end of that fix's epoch.
    std::mutex m_firstFixMutex;
    std::condition_variable m_fixNoted;
    FixNote m_firstFix;

    // Written by the sentence handlers on the worker thread, read by the TTFF
    // tick: the fix flags; the last GGA had no time and no position, and its
    // quality field.
    std::atomic<bool> m_chipFix{false};
    std::atomic<float> m_chipTtff{0.0f};
    std::atomic<bool> m_fixed{false};
    std::atomic<bool> m_noPosition{true};
    std::atomic<int> m_fixQuality{0};

    mutable std::mutex m_satMutex;
    SatTable m_satChannels;
    SkyMarks m_skyMarks;
    std::atomic<int> m_satsInView{0};
    std::function<void()> m_pieceHandled;
    // Worker thread only: the text after the last CR of the last read, and
    // the receiver that decodes the pieces. m_satChannels and the atomics
    // above are what the other threads see of its state.
    NmeaFramer m_nmeaFramer;
    NmeaReceiver m_receiver;

    CColorStatic m_sendInfo;
    CMapStatic m_skyView;
    CColorStatic m_fixState;
    std::array<CColorStatic, 12> m_cnoText;
    std::array<CColorStatic, 12> m_channelLabel;
    std::array<CColorStatic, 12> m_svText;
};
