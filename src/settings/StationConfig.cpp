#include "settings/StationConfig.h"

#include "settings/ModuleModel.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

const char* const kSection = "Setting";
const std::array<const char*, 3> kIndexKeys = {"DCOM1", "DCOM2", "DCOM3"};
const std::array<const char*, 3> kNameKeys = {"GpsComName", "MainComName", "PairComName"};
const std::array<const char*, 3> kRestartTextKeys = {"RestartWarm", "RestartCold", "RestartHot"};

// A text that one line cannot hold is not kept.
std::string Storable(const std::string& text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos ? text : std::string();
}

std::optional<std::string> NonEmpty(std::string text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

} // namespace

StationConfig::PortChoice StationConfig::ChoosePort(const std::vector<std::string>& list, int storedIndex,
                                                    const std::string& storedName)
{
    if (storedName.empty())
        return {storedIndex, false};
    const auto found = std::find(list.begin(), list.end(), storedName);
    if (found == list.end())
        return {-1, true};
    return {static_cast<int>(found - list.begin()), false};
}

StationConfig StationConfig::Read(const CINI& ini)
{
    StationConfig c;
    c.testTimes = ini.GetInt(kSection, "TestTimes", c.testTimes);
    c.fixTimeout = ini.GetInt(kSection, "FixTimeout", c.fixTimeout);
    // Every trial would time out at once, or a counter of ticks overflow.
    if (!UsableFixTimeout(c.fixTimeout)) {
        c.refusedFixTimeout = c.fixTimeout;
        c.fixTimeout = kDefaultFixTimeout;
    }
    c.startType = ini.GetInt(kSection, "Starttype", c.startType);
    for (std::size_t i = 0; i < kIndexKeys.size(); ++i) {
        c.portIndex[i] = ini.GetInt(kSection, kIndexKeys[i], c.portIndex[i]);
        c.portName[i] = NonEmpty(ini.GetString(kSection, kNameKeys[i], ""));
    }
    c.gpsBaudIndex = ini.GetInt(kSection, "BRLindex", c.gpsBaudIndex);
    c.mainBaudIndex = ini.GetInt(kSection, "BRRindex", c.mainBaudIndex);
    c.gpsBaud = ini.GetInt(kSection, "LBaudrate", c.gpsBaud);
    c.mainBaud = ini.GetInt(kSection, "RBaudrate", c.mainBaud);
    c.model = ini.GetInt(kSection, "Model", c.model);
    c.rfType = ini.GetInt(kSection, "Rftype", c.rfType);
    c.saveLog = ini.GetBool(kSection, "CKLog", c.saveLog);
    c.jobId = ini.GetString(kSection, "JobID", c.jobId);
    c.talkers = NonEmpty(ini.GetString(kSection, "Talkers", ""));
    c.restart = NonEmpty(ini.GetString(kSection, "Restart", ""));
    for (std::size_t i = 0; i < kRestartTextKeys.size(); ++i)
        c.restartTexts[i] = ini.GetString(kSection, kRestartTextKeys[i], "");
    c.fixQualities = NonEmpty(ini.GetString(kSection, "FixQualities", ""));
    c.stationName = ini.GetString(kSection, "Station", "");
    c.operatorName = ini.GetString(kSection, "Operator", "");
    c.resultsServer = NonEmpty(ini.GetString(kSection, "ResultsServer", ""));
    return c;
}

bool StationConfig::Write(const CINI& ini) const
{
    std::vector<std::pair<std::string, std::string>> values = {
        {"FixTimeout", std::to_string(fixTimeout)},
        {"Starttype", std::to_string(startType)},
        {"Model", std::to_string(model)},
        {"Rftype", std::to_string(rfType)},
        {kIndexKeys[0], std::to_string(portIndex[0])},
        {kIndexKeys[1], std::to_string(portIndex[1])},
        {kIndexKeys[2], std::to_string(portIndex[2])},
        {"BRLindex", std::to_string(gpsBaudIndex)},
        {"BRRindex", std::to_string(mainBaudIndex)},
        {"LBaudrate", std::to_string(gpsBaud)},
        {"RBaudrate", std::to_string(mainBaud)},
        {"CKLog", saveLog ? "1" : "0"},
    };
    for (std::size_t i = 0; i < kNameKeys.size(); ++i)
        values.emplace_back(kNameKeys[i], Storable(portName[i].value_or("")));
    if (talkers)
        values.emplace_back("Talkers", *talkers);
    if (restart)
        values.emplace_back("Restart", *restart);
    for (std::size_t i = 0; i < kRestartTextKeys.size(); ++i) {
        if (!Storable(restartTexts[i]).empty())
            values.emplace_back(kRestartTextKeys[i], restartTexts[i]);
    }
    if (fixQualities)
        values.emplace_back("FixQualities", *fixQualities);
    if (resultsServer)
        values.emplace_back("ResultsServer", *resultsServer);
    return ini.WriteStrings(kSection, values);
}

void StationConfig::ChooseTalkers(StationConfig& config, bool all)
{
    if (all)
        config.talkers = "ALL";
    else if (config.talkers)
        config.talkers = "GP";
}

const vantrel::RestartProtocol& StationConfig::Protocol() const
{
    const vantrel::RestartProtocol* protocol = vantrel::RestartProtocol::Keyed(restart.value_or(""));
    return protocol ? *protocol : vantrel::RestartProtocol::Sirf();
}

void StationConfig::ChooseRestart(StationConfig& config, const std::string& key)
{
    if (config.restart || key != vantrel::RestartProtocol::Sirf().key)
        config.restart = key;
}

bool StationConfig::OffersHotStart() const
{
    const ModuleModel* chosen = ModuleModel::OfIndex(model);
    if (!chosen)
        return false;
    return chosen->offersHot || (chosen->ChoosesProtocol() && Protocol().OffersHot(restartTexts));
}

vantrel::FixQualities StationConfig::Qualities() const
{
    if (const auto set = vantrel::FixQualities::Parse(fixQualities.value_or("")))
        return *set;
    const ModuleModel* chosen = ModuleModel::OfIndex(model);
    return chosen && chosen->ChoosesProtocol() ? vantrel::FixQualities::UpToRtk() : vantrel::FixQualities::Standard();
}

} // namespace vantrel
