#include "TtffCommand.h"

#include "WorkingDirectory.h"
#include "res/resource.h"
#include "soak/ExchangeJournal.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <system_error>

namespace {

const std::map<std::string, int> kStartTypes = {{"warm", 0}, {"cold", 1}, {"hot", 2}};

} // namespace

TtffCommand::TtffCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand("ttff", "run a TTFF test on the module, as Start does in the window");
    m_station.AddTo(*command);
    command->add_option("--start", m_start, "start type: warm, cold or hot (hot for the RX30 only)")
        ->check(CLI::IsMember(kStartTypes));
    command->add_option("--limit", m_limit, "time limit of a trial in seconds")->check(CLI::NonNegativeNumber);
    command->add_option("--trials", m_trials, "number of trials")->check(CLI::PositiveNumber);
    command->add_option("--exchange-log", m_exchangeLog,
                        "write every reply that the GPS port's exchanges read, with its offset, to this file");
    m_report.AddTo(*command, "--report", false);
    command->callback([this] { Run(); });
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

void TtffCommand::Run()
{
    m_report.AnchorReportPath();
    std::filesystem::create_directories(m_station.WorkDir());
    bool brought = false;
    bool passed = false;
    std::vector<TrialRecord> records;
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
            station.Window().m_ports[0].SetReplyTap(
                [&journal](std::uint64_t offset, const std::string& reply) { journal->Record(offset, reply); });
        }
        station.ApplySettings(m_station.Settings());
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
    ReportOptions options = m_report.Options();
    options.settings = Settings();
    int verdict = -1;
    try {
        verdict = m_report.Finish(TtffReport(records, options), std::cout);
    } catch (const std::runtime_error& error) {
        std::cerr << "ttff: " << error.what() << '\n';
        throw CLI::RuntimeError(1);
    }
    if (!brought || (verdict < 0 ? !passed : verdict != 0))
        throw CLI::RuntimeError(1);
}
