#include "StationOptions.h"

#include "UsageError.h"
#include "settings/CINI.h"
#include "settings/ModuleModel.h"
#include "settings/RestartProtocol.h"
#include "platform/Utf8Path.h"

#include <array>
#include <optional>
#include <utility>
#include <system_error>
#include <vector>

namespace vantrel {

namespace {

const std::array<const char*, 3> kStartNames = {"warm", "cold", "hot"};

// "cold=$PMTK103": the start type's place in the list and the text; none
// for another form.
std::optional<std::pair<std::size_t, std::string>> RestartText(const std::string& given)
{
    const std::size_t equals = given.find('=');
    for (std::size_t i = 0; equals != std::string::npos && i < kStartNames.size(); ++i) {
        if (given.compare(0, equals, kStartNames[i]) == 0)
            return std::pair{i, given.substr(equals + 1)};
    }
    return std::nullopt;
}

bool Given(const CLI::Option* option)
{
    return option && option->count() > 0;
}

} // namespace

void StationOptions::AddTo(CLI::App& command)
{
    std::error_code error;
    m_callerDir = std::filesystem::current_path(error);
    command.add_option("--workdir", m_workdir, "working directory: Config.ini, log.txt, Bat/ (default: here)");
    command.add_option("--model", m_model, "module model: " + ModuleModel::NameList() + " (default: Config.ini's)")
        ->check(CLI::IsMember(ModuleModel::Names()));
    m_gpsOption = command.add_option("--gps", m_gps, "GPS port (NAME for /dev/NAME, or a path; default: Config.ini's)");
    m_mainOption = command.add_option("--main", m_main, "Main port");
    m_pairOption = command.add_option("--pair", m_pair, "PAIR port (RX30)");
    m_gpsBaudOption = command.add_option("--gps-baud", m_gpsBaud, "GPS port baud rate");
    m_mainBaudOption = command.add_option("--main-baud", m_mainBaud, "Main port baud rate");
    m_rfTypeOption = command.add_option("--rf-type", m_rfType, "RF type of the RX30, 0..5");
    command.add_option("--talkers", m_talkers, "talkers the receiver reads: gp (GP alone) or all (every system's)")
        ->check(CLI::IsMember({"gp", "all"}));
    command.add_option("--restart", m_restart,
                       "how the model Other is restarted: " + vantrel::RestartProtocol::KeyList() + " (default: Config.ini's, else sirf)")
        ->check(CLI::IsMember(vantrel::RestartProtocol::Keys()));
    command.add_option("--restart-text", m_restartTexts,
                       "START=TEXT: the custom restart of a start type (warm, cold or hot); TEXT is a sentence "
                       "($... gets its *checksum and CR LF when it has none) or hex:B5 62 ... for bytes")
        ->type_name("START=TEXT");
}

void StationOptions::Check(const std::string& command) const
{
    const std::array<std::pair<const CLI::Option*, const std::string*>, 3> ports = {
        {{m_gpsOption, &m_gps}, {m_mainOption, &m_main}, {m_pairOption, &m_pair}}};
    for (const auto& [option, value] : ports) {
        if (Given(option) && value->empty())
            RefuseUsage(command, option->get_name() + " must name a port");
    }
    if (Given(m_gpsBaudOption) && m_gpsBaud < 1)
        RefuseUsage(command, "--gps-baud must be at least 1");
    if (Given(m_mainBaudOption) && m_mainBaud < 1)
        RefuseUsage(command, "--main-baud must be at least 1");
    if (Given(m_rfTypeOption) && (m_rfType < 0 || m_rfType > 5))
        RefuseUsage(command, "--rf-type must be between 0 and 5");
    for (const std::string& given : m_restartTexts) {
        const auto text = RestartText(given);
        if (!text)
            RefuseUsage(command, "--restart-text takes START=TEXT with START warm, cold or hot, not " + given);
        if (!vantrel::RestartProtocol::FrameText(text->second))
            RefuseUsage(command, "--restart-text " + given + ": not a sentence of one line, nor hex:BYTES");
    }

    // Run would stop at "[INFO] Please select a COM port!" without saying
    // which one: say it here, before anything is opened.
    const ModuleModel* model = ModuleModel::OfIndex(Model());
    const StationConfig stored = Stored();
    const SettingsOverlay given = Settings();
    const struct {
        bool needed;
        const std::optional<std::string>& option;
        const std::optional<std::string>& stored;
        const char* what;
    } needs[] = {
        {true, given.gps, stored.portName[0], "a GPS port: give --gps PORT"},
        {model && model->UsesMain(), given.main, stored.portName[1], "a Main port: give --main PORT"},
        {model && model->UsesPair(), given.pair, stored.portName[2], "a PAIR port: give --pair PORT"},
    };
    for (const auto& need : needs) {
        if (need.needed && !need.option && !need.stored)
            RefuseUsage(command, "the " + ModuleModel::NameOf(Model()) + " needs " + need.what);
    }
}

std::string StationOptions::PortOf(const std::string& name) const
{
    const std::filesystem::path path = Utf8Path(name);
    if (name.find('/') == std::string::npos || path.is_absolute())
        return name;
    return Utf8Text((m_callerDir / path).lexically_normal());
}

SettingsOverlay StationOptions::Settings() const
{
    SettingsOverlay s;
    if (!m_model.empty())
        s.model = ModuleModel::Named(m_model)->index;
    if (!m_gps.empty())
        s.gps = PortOf(m_gps);
    if (!m_main.empty())
        s.main = PortOf(m_main);
    if (!m_pair.empty())
        s.pair = PortOf(m_pair);
    if (m_gpsBaud > 0)
        s.gpsBaud = m_gpsBaud;
    if (m_mainBaud > 0)
        s.mainBaud = m_mainBaud;
    if (m_rfType >= 0)
        s.rfType = m_rfType;
    if (!m_talkers.empty())
        s.allTalkers = m_talkers == "all";
    if (!m_restart.empty())
        s.restart = m_restart;
    for (const std::string& given : m_restartTexts) {
        if (const auto text = RestartText(given))
            s.restartTexts[text->first] = text->second;
    }
    // Texts alone choose the Custom protocol.
    if (!s.restart && !m_restartTexts.empty())
        s.restart = "custom";
    return s;
}

StationConfig StationOptions::Stored() const
{
    CINI ini;
    // CINI keeps its path as UTF-8, which path::string() is not on Windows.
    ini.SetPath(Utf8Text(m_callerDir / Utf8Path(m_workdir) / "Config.ini"));
    return StationConfig::Read(ini);
}

int StationOptions::Model() const
{
    return m_model.empty() ? Stored().model : ModuleModel::Named(m_model)->index;
}

bool StationOptions::AnySettingGiven() const
{
    const SettingsOverlay s = Settings();
    return s.model || s.gps || s.main || s.pair || s.gpsBaud || s.mainBaud || s.rfType || s.allTalkers || s.restart;
}

} // namespace vantrel
