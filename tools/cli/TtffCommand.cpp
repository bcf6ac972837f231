#include "TtffCommand.h"

#include "SideBySideTtff.h"
#include "SimulatorVersion.h"
#include "WorkingDirectory.h"
#include "res/resource.h"
#include "settings/SET.h"
#include "soak/ExchangeJournal.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <system_error>

namespace {

const std::map<std::string, int> kStartTypes = {{"warm", 0}, {"cold", 1}, {"hot", 2}};

// The program itself, for the children of a side-by-side test.
constexpr const char* kSelf = "/proc/self/exe";

} // namespace

TtffCommand::TtffCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("ttff", "run a TTFF test on the module, as Start does in the window");
    m_station.AddTo(*command);
    command->add_option("--start", m_start, "start type: warm, cold or hot (hot for the RX30 only)")
        ->check(CLI::IsMember(kStartTypes));
    command->add_option("--limit", m_limit, "time limit of a trial in seconds")->check(CLI::NonNegativeNumber);
    command->add_option("--trials", m_trials, "number of trials")->check(CLI::PositiveNumber);
    command
        ->add_option("--stations", m_stationsFile,
                     "test the stations of FILE side by side, each in --workdir/station-N; one station a line: "
                     "MODEL gps=PORT [main=PORT] [pair=PORT] [gps-baud=N] [main-baud=N] [rf-type=N], '#' comments")
        ->check(CLI::ExistingFile);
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

nlohmann::json TtffCommand::Settings() const
{
    const StationSettings station = m_station.Settings();
    return {{"start", m_start},
            {"limit", m_limit},
            {"trials", m_trials},
            {"gps", station.gps.value_or("")},
            {"main", station.main.value_or("")},
            {"pair", station.pair.value_or("")}};
}

int TtffCommand::Finish(std::vector<TrialRecord> records, ReportOptions options) const
{
    try {
        return m_report.Finish(TtffReport(std::move(records), std::move(options)), std::cout);
    } catch (const std::runtime_error& error) {
        std::cerr << "ttff: " << error.what() << '\n';
        throw CLI::RuntimeError(1);
    }
}

void TtffCommand::Run()
{
    m_report.AnchorReportPath();
    std::filesystem::create_directories(m_station.WorkDir());
    bool brought = false;
    bool passed = false;
    std::vector<TrialRecord> records;
    ReportOptions options = m_report.Options();
    options.settings = Settings();
    // Opened before the working directory changes, so a relative name is the caller's.
    std::unique_ptr<vantrel::soak::ExchangeJournal> journal;
    if (!m_exchangeLog.empty()) {
        try {
            journal = std::make_unique<vantrel::soak::ExchangeJournal>(m_exchangeLog);
        } catch (const std::system_error& error) {
            std::cerr << "ttff: " << error.what() << '\n';
            throw CLI::RuntimeError(2);
        }
    }
    {
        const WorkingDirectory inside(m_station.WorkDir());
        HeadlessStation station(std::cout);
        if (journal) {
            station.Window().GpsPort().SetReplyTap(
                [&journal](std::uint64_t offset, const std::string& reply) { journal->Record(offset, reply); });
        }
        station.ApplySettings(m_station.Settings());
        // Learnt while the module's ports are there: the GPS port of the
        // settings in force, Config.ini's when no option named one.
        options.simulatorVersion = SimulatorVersion::OfPort(station.Window().Settings()->m_strGpsCom);
        station.Window().SetDlgItemText(IDC_TIMELIMIT, std::to_string(m_limit));
        const int startType = kStartTypes.at(m_start);
        if (startType >= station.Window().GetCount(IDC_STARTTYPE)) {
            std::cerr << "ttff: the start type " << m_start << " is offered for the RX30 only\n";
            throw CLI::RuntimeError(2);
        }
        brought = station.RunUntilReading();
        if (brought)
            passed = station.RunTtff(startType, m_limit, m_trials);
        records = station.Window().TrialRecords();
        if (!station.Window().TrialFileWritten())
            std::cerr << "ttff: ttff.csv could not be written in " << m_station.WorkDir() << '\n';
    }
    const int verdict = Finish(std::move(records), std::move(options));
    if (!brought || (verdict < 0 ? !passed : verdict != 0))
        throw CLI::RuntimeError(1);
}

std::vector<std::string> TtffCommand::SharedTestArguments() const
{
    std::vector<std::string> arguments = {"--start", m_start, "--limit", std::to_string(m_limit), "--trials",
                                          std::to_string(m_trials)};
    if (!m_report.ReferenceText().empty())
        arguments.insert(arguments.end(), {"--reference", m_report.ReferenceText()});
    return arguments;
}

void TtffCommand::RunSideBySide()
{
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
    SideBySideTtff test(entries, m_station.WorkDir());
    try {
        test.Run(kSelf, SharedTestArguments(), std::cout);
    } catch (const std::exception& error) {
        std::cerr << "ttff: " << error.what() << '\n';
        throw CLI::RuntimeError(1);
    }
    SideBySideTtff::Outcome outcome = test.Collect(std::cerr);

    ReportOptions options = m_report.Options();
    options.settings = {{"start", m_start},
                        {"limit", m_limit},
                        {"trials", m_trials},
                        {"stations_file", std::filesystem::absolute(m_stationsFile).string()}};
    options.stations = outcome.stations;
    options.simulatorVersion = outcome.simulatorVersion;
    const int verdict = Finish(std::move(outcome.records), std::move(options));
    const bool failed = verdict < 0 ? !outcome.everyStationPassed : verdict != 0 || !outcome.everyStationTested;
    if (failed)
        throw CLI::RuntimeError(1);
}
