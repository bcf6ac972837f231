// The command console: an AT command on the Main port, an NMEA sentence on
// the GPS port.
#include "station/Station.h"

#include <algorithm>
#include <cctype>

namespace vantrel {

namespace {

std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

} // namespace

bool Station::OpenConsolePorts()
{
    // A model outside the list opens nothing and keeps the names it had.
    const ModuleModel* model = ModuleModel::OfIndex(m_settings.model);
    if (!model)
        return true;
    const auto openings = ModuleModel::Openings(model->ports);
    if (!CopyPortNames(m_settings, openings)) {
        Alert("[INFO] Please select a COM port!");
        ClosePorts();
        return false;
    }
    if (!OpenPorts(m_settings, openings)) {
        ClosePorts();
        return false;
    }
    return true;
}

ConsoleReply Station::Send(const std::string& typed)
{
    using Kind = ConsoleReply::Kind;
    ConsoleReply reply;
    if (!m_settingsDone)
        reply = {Kind::Note, "[INFO:] Set comport first."};
    else if (!OpenConsolePorts())
        return reply; // an empty note: the failure was told in its status lines
    else
        reply = Exchange(UpperCase(typed));
    Publish([&](StationListener& l) { l.OnConsoleReply(reply); });
    return reply;
}

ConsoleReply Station::Exchange(const std::string& command)
{
    using Kind = ConsoleReply::Kind;
    if (command.find("AT") != std::string::npos) {
        if (m_portNames[1].empty())
            return {Kind::Note, "[INFO:] Main Com port no open!"};
        const std::string answer = m_ports[1].Query(command);
        if (answer.find("OK") == std::string::npos)
            return {Kind::Fail, "[FAIL:] Command send fail."};
        Info("[Return:] " + answer);
        return {Kind::Pass, "[PASS:] Command has send."};
    }
    if (command.find('$') != std::string::npos) {
        if (m_ports[0].SendAndExpect(AddNmeaChecksum(command), "$", 10))
            return {Kind::Pass, "[PASS:] The Command has send."};
        return {Kind::Fail, "[FAIL:] Command send fail."};
    }
    return {Kind::Note, "[INFO:] Not support the command!"};
}

} // namespace vantrel
