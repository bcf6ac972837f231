#include "TtffCommand.h"

#include "platform/Process.h"
#include "SideBySideTtff.h"
#include "SimulatorVersion.h"
#include "UsageError.h"
#include "WorkDirLock.h"
#include "WorkingDirectory.h"
#include "app/SignalWatcher.h"
#include "records/ResultsServer.h"
#include "settings/ModuleModel.h"
#include "StationSession.h"
#include "soak/ExchangeJournal.h"
#include "platform/Utf8Path.h"
#include "ExistingUtf8File.h"

#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <system_error>

namespace vantrel {

namespace {

const std::map<std::string, int> kStartTypes = {{"warm", 0}, {"cold", 1}, {"hot", 2}};

// A module of another make, restarted by the protocol chosen for it.
bool OtherMake(const StationConfig& config)
{
    const ModuleModel* model = ModuleModel::OfIndex(config.model);
    return model && model->ChoosesProtocol();
}

// A day: far beyond any module's TTFF, and far from where ten ticks a
// second would overflow a counter.
constexpr int kMaxLimit = StationConfig::kMaxFixTimeout;

// The exit status of a run in ERROR.
constexpr int kError = 3;

std::string SignalName(int signal)
{
    return SignalSource::Name(signal);
}

// A stop request (SIGINT, SIGTERM, SIGHUP and the others a SignalWatcher
// reports) ends the test early. It watches from before the station
// is made until after it is gone, so that a signal at any moment lets the
// station stop the runner and close its ports on its way out; the session
// looks at it between its ticks.
class SignalStop {
public:
    SignalStop() : m_watcher([] {}) {}

    bool Asked() const { return m_watcher.LastSignal() != 0; }
    int Signal() const { return m_watcher.LastSignal(); }

private:
    SignalWatcher m_watcher;
};

} // namespace

TtffCommand::TtffCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("ttff", "run a TTFF test on the module, as Start does in the window");
    m_station.AddTo(*command);
    m_startOption =
        command
            ->add_option("--start", m_start,
                         "start type: warm, cold or hot (hot for the RX30 only; default: Config.ini's, else cold)")
            ->check(CLI::IsMember(kStartTypes));
    m_limitOption = command->add_option("--limit", m_limit,
                                        "time limit of a trial in seconds, 1 to 86400 (default: Config.ini's, else 45)");
    m_trialsOption = command->add_option("--trials", m_trials, "number of trials (default: Config.ini's, else 1)");
    command
        ->add_option("--stations", m_stationsFile,
                     "test the stations of FILE side by side, each in --workdir/station-N; one station a line: "
                     "MODEL gps=PORT [main=PORT] [pair=PORT] [gps-baud=N] [main-baud=N] [rf-type=N] [talkers=gp|all] "
                     "[restart=PROTOCOL], '#' comments")
        ->check(ExistingUtf8File());
    command->add_option("--jobs", m_jobs, "with --stations: stations tested at once, the rest wait (default: 4 per processor)")
        ->check(CLI::Range(1, 1000));
    command->add_option("--serial", m_serial, "the module's serial number, kept in its record (a test plan may ask for it)");
    command->add_option("--plan", m_plan, "the test plan that judges the module (default: TestPlan.ini of the working directory)")
        ->check(ExistingUtf8File());
    command->add_option("--db", m_database, "the results database (default: results.db of the working directory)");
    command->add_option("--results-server", m_resultsServer,
                        "send each finished run to this results server (a libpq URI, key=value list or "
                        "service=NAME; default: Config.ini's ResultsServer); never with a password in it");
    command->add_option("--exchange-log", m_exchangeLog,
                        "write every reply that the GPS port's exchanges read, with its offset, to this file");
    m_report.AddTo(*command, "--report", false);
    command->callback([this] {
        if (m_stationsFile.empty())
            Run();
        else
            RunSideBySide();
    });
}

void TtffCommand::CheckTestOptions() const
{
    if (!m_resultsServer.empty())
        if (const auto refused = vantrel::ResultsServer::Refusal(m_resultsServer))
            RefuseUsage("ttff", *refused);
    if (m_limitOption->count() > 0 && (m_limit < 1 || m_limit > kMaxLimit))
        RefuseUsage("ttff", "--limit must be between 1 and " + std::to_string(kMaxLimit) + " seconds (a day)");
    if (m_trialsOption->count() > 0 && m_trials < 1)
        RefuseUsage("ttff", "--trials must be at least 1");
}

TtffCommand::Test TtffCommand::CheckedTest() const
{
    CheckTestOptions();
    const StationConfig stored = m_station.Stored();
    StationConfig chosen = stored;
    m_station.Settings().MergeInto(chosen);
    const int offered = chosen.OffersHotStart() ? 3 : 2;
    Test test;
    if (m_startOption->count() > 0) {
        test.start = m_start;
        test.startType = kStartTypes.at(m_start);
        if (test.startType >= offered)
            RefuseUsage("ttff", OtherMake(chosen) ? "the start type " + m_start + " is not offered by the restart protocol " +
                                                        chosen.Protocol().key
                                                  : "the start type " + m_start + " is offered for the RX30 only");
    } else {
        test.startType = stored.startType >= 0 && stored.startType < offered ? stored.startType : 1;
        for (const auto& [name, type] : kStartTypes) {
            if (type == test.startType)
                test.start = name;
        }
    }
    m_station.Check("ttff");
    test.limit = m_limitOption->count() > 0 ? m_limit : stored.fixTimeout;
    test.trials = m_trialsOption->count() > 0 ? m_trials : stored.testTimes;
    return test;
}

nlohmann::json TtffCommand::Settings(const Test& test) const
{
    const SettingsOverlay station = m_station.Settings();
    return {{"start", test.start},
            {"limit", test.limit},
            {"trials", test.trials},
            {"gps", station.gps.value_or("")},
            {"main", station.main.value_or("")},
            {"pair", station.pair.value_or("")}};
}

int TtffCommand::Finish(std::vector<TrialRecord> records, ReportOptions options) const
{
    try {
        return m_report.Finish(TtffReport(std::move(records), std::move(options)), std::cout);
    } catch (const std::runtime_error& error) {
        // The trials' report is lost: the run is an error, as a lost ttff.csv is.
        std::cerr << "ttff: " << error.what() << '\n';
        throw CLI::RuntimeError(kError);
    }
}

void TtffCommand::PrepareRecord(vantrel::Station& station) const
{
    if (!m_plan.empty())
        station.SetPlanFile(Utf8Path(m_plan));
    if (!m_database.empty())
        station.SetResultsPath(Utf8Path(m_database));
    if (!m_resultsServer.empty())
        station.SetResultsServer(m_resultsServer);
    if (const std::optional<std::string> refused = station.LoadPlan())
        RefuseUsage("ttff", *refused);
    if (const std::string refused = station.SetModuleSerial(m_serial); !refused.empty())
        RefuseUsage("ttff", refused);
    station.BeginRecord();
}

int TtffCommand::StatusOf(std::optional<vantrel::RunOutcome> outcome, bool brought, bool passed, int verdict)
{
    if (outcome == vantrel::RunOutcome::Error || (!outcome && !brought))
        return kError;
    const bool verdictFailed = verdict > 0;
    if (outcome == vantrel::RunOutcome::Pass)
        return verdictFailed ? 1 : 0;
    if (outcome)
        return 1;
    return (verdict < 0 ? !passed : verdictFailed) ? 1 : 0;
}

void TtffCommand::Run()
{
    const Test test = CheckedTest();
    // Named by the caller: relative to where the command was given.
    m_plan = m_plan.empty() ? m_plan : AbsoluteUtf8(m_plan);
    m_database = m_database.empty() ? m_database : AbsoluteUtf8(m_database);
    m_report.AnchorReportPath();
    std::filesystem::create_directories(Utf8Path(m_station.WorkDir()));
    bool brought = false;
    bool passed = false;
    std::optional<vantrel::RunOutcome> outcome;
    std::vector<TrialRecord> records;
    ReportOptions options = m_report.Options();
    options.settings = Settings(test);
    // Opened before the working directory changes, so a relative name is the caller's.
    std::unique_ptr<vantrel::soak::ExchangeJournal> journal;
    if (!m_exchangeLog.empty()) {
        try {
            journal = std::make_unique<vantrel::soak::ExchangeJournal>(m_exchangeLog);
        } catch (const std::runtime_error& error) {
            std::cerr << "ttff: " << error.what() << '\n';
            throw CLI::RuntimeError(2);
        }
    }
    SignalStop stop;
    const auto stopAsked = [&stop] { return stop.Asked(); };
    {
        const WorkingDirectory inside(Utf8Path(m_station.WorkDir()));
        const WorkDirLock held("ttff", kError);
        StationSession session(std::cout, m_station.Settings());
        vantrel::Station& station = session.Station();
        if (journal) {
            station.GpsPort().SetReplyTap(
                [&journal](std::uint64_t offset, const std::string& reply) { journal->Record(offset, reply); });
        }
        // Learnt while the module's ports are there: the GPS port of the
        // settings in force, Config.ini's when no option named one.
        options.simulatorVersion = SimulatorVersion::OfPort(station.Settings().portName[0].value_or(""));
        PrepareRecord(station);
        brought = session.RunUntilReading(test.limit, stopAsked);
        if (brought && !stop.Asked())
            passed = session.RunTtff(test.startType, test.limit, test.trials, stopAsked);
        if (stop.Asked())
            station.AbortRecord(SignalName(stop.Signal()));
        // A run that neither a test nor a failure ended: a stop, or a test
        // that could not start.
        if (station.RecordOpen())
            station.AbortRecord(brought ? "the test did not start" : "the bring-up did not end");
        outcome = session.RunOutcome();
        records = station.TrialRecords();
        if (!station.TrialFileWritten())
            std::cerr << "ttff: ttff.csv could not be written in " << m_station.WorkDir() << '\n';
        // Leaving the scope closes the station: the reading loop ends, the
        // ports close and the runner is ended with its descendants.
    }
    // The trials finished before a signal still make their report.
    const int verdict = Finish(std::move(records), std::move(options));
    if (stop.Asked()) {
        std::cerr << "ttff: stopped by " << SignalName(stop.Signal()) << '\n';
        throw CLI::RuntimeError(128 + stop.Signal());
    }
    if (const int status = StatusOf(outcome, brought, passed, verdict); status != 0)
        throw CLI::RuntimeError(status);
}

std::vector<std::string> TtffCommand::SharedTestArguments() const
{
    std::vector<std::string> arguments = {"--start", m_start, "--limit", std::to_string(m_limit), "--trials",
                                          std::to_string(m_trials)};
    // One database for the line of stations, in the folder that holds them.
    const std::string database =
        m_database.empty() ? Utf8Text(Utf8Path(m_station.WorkDir()) / "results.db") : m_database;
    arguments.insert(arguments.end(), {"--db", AbsoluteUtf8(database)});
    if (!m_plan.empty())
        arguments.insert(arguments.end(), {"--plan", AbsoluteUtf8(m_plan)});
    if (!m_resultsServer.empty())
        arguments.insert(arguments.end(), {"--results-server", m_resultsServer});
    if (!m_report.ReferenceText().empty())
        arguments.insert(arguments.end(), {"--reference", m_report.ReferenceText()});
    return arguments;
}

void TtffCommand::RunSideBySide()
{
    CheckTestOptions();
    if (m_station.AnySettingGiven()) {
        std::cerr << "ttff: --stations takes the model and ports from its file, not from options\n";
        throw CLI::RuntimeError(2);
    }
    m_report.AnchorReportPath();
    std::vector<StationEntry> entries;
    try {
        entries = StationsFile::Read(m_stationsFile);
    } catch (const std::runtime_error& error) {
        std::cerr << "ttff: " << m_stationsFile << ": " << error.what() << '\n';
        throw CLI::RuntimeError(2);
    }
    SideBySideTtff test(entries, Utf8Path(m_station.WorkDir()));
    try {
        test.Run(Process::OwnProgram(), SharedTestArguments(), std::cout,
                 m_jobs > 0 ? m_jobs : SideBySideTtff::DefaultJobs());
    } catch (const std::exception& error) {
        std::cerr << "ttff: " << error.what() << '\n';
        throw CLI::RuntimeError(1);
    }
    SideBySideTtff::Outcome outcome = test.Collect(std::cerr);

    ReportOptions options = m_report.Options();
    options.settings = {{"start", m_start},
                        {"limit", m_limit},
                        {"trials", m_trials},
                        {"stations_file", AbsoluteUtf8(m_stationsFile)}};
    options.stations = outcome.stations;
    options.simulatorVersion = outcome.simulatorVersion;
    const int verdict = Finish(std::move(outcome.records), std::move(options));
    if (test.StopSignal() != 0) {
        std::cerr << "ttff: stopped by " << SignalName(test.StopSignal()) << '\n';
        throw CLI::RuntimeError(128 + test.StopSignal());
    }
    const bool failed = verdict < 0 ? !outcome.everyStationPassed : verdict != 0 || !outcome.everyStationTested;
    if (failed)
        throw CLI::RuntimeError(1);
}

} // namespace vantrel
