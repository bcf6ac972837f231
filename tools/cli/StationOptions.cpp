#include "StationOptions.h"

#include "settings/ModuleModel.h"

#include <vector>

namespace {

std::vector<std::string> ModelNames()
{
    std::vector<std::string> names;
    for (const auto& model : ModuleModel::All())
        names.emplace_back(model.name);
    return names;
}

} // namespace

void StationOptions::AddTo(CLI::App& command)
{
    command.add_option("--workdir", m_workdir, "working directory: Config.ini, log.txt, Bat/ (default: here)");
    command.add_option("--model", m_model, "module model: " + ModuleModel::NameList())
        ->check(CLI::IsMember(ModelNames()));
    command.add_option("--gps", m_gps, "GPS port (NAME for /dev/NAME, or a path)");
    command.add_option("--main", m_main, "Main port");
    command.add_option("--pair", m_pair, "PAIR port (RX30)");
    command.add_option("--gps-baud", m_gpsBaud, "GPS port baud rate")->check(CLI::PositiveNumber);
    command.add_option("--main-baud", m_mainBaud, "Main port baud rate")->check(CLI::PositiveNumber);
    command.add_option("--rf-type", m_rfType, "RF type of the RX30, 0..5")->check(CLI::Range(0, 5));
    command.add_option("--talkers", m_talkers, "talkers the receiver reads: gp (GP alone) or all (every system's)")
        ->check(CLI::IsMember({"gp", "all"}));
}

StationSettings StationOptions::Settings() const
{
    StationSettings s;
    if (!m_model.empty())
        s.model = ModuleModel::Named(m_model)->index;
    if (!m_gps.empty())
        s.gps = m_gps;
    if (!m_main.empty())
        s.main = m_main;
    if (!m_pair.empty())
        s.pair = m_pair;
    if (m_gpsBaud > 0)
        s.gpsBaud = m_gpsBaud;
    if (m_mainBaud > 0)
        s.mainBaud = m_mainBaud;
    if (m_rfType >= 0)
        s.rfType = m_rfType;
    if (!m_talkers.empty())
        s.allTalkers = m_talkers == "all";
    return s;
}

bool StationOptions::AnySettingGiven() const
{
    const StationSettings s = Settings();
    return s.model || s.gps || s.main || s.pair || s.gpsBaud || s.mainBaud || s.rfType || s.allTalkers;
}
