#include "TtffCommand.h"

#include "WorkingDirectory.h"
#include "res/resource.h"

#include <filesystem>
#include <iostream>
#include <map>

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
    command->callback([this] { Run(); });
}

void TtffCommand::Run() const
{
    std::filesystem::create_directories(m_station.WorkDir());
    const WorkingDirectory inside(m_station.WorkDir());
    bool passed = false;
    {
        HeadlessStation station(std::cout);
        station.ApplySettings(m_station.Settings());
        station.Window().SetDlgItemText(IDC_TIMELIMIT, std::to_string(m_limit));
        const int startType = kStartTypes.at(m_start);
        if (startType >= station.Window().GetCount(IDC_STARTTYPE)) {
            std::cerr << "ttff: the start type " << m_start << " is offered for the RX30 only\n";
            throw CLI::RuntimeError(2);
        }
        if (station.RunUntilReading())
            passed = station.RunTtff(startType, m_limit, m_trials);
    }
    if (!passed)
        throw CLI::RuntimeError(1);
}
