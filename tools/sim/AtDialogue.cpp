#include "sim/AtDialogue.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace vantrel::sim {

namespace {

constexpr unsigned Bit(Model m)
{
    return 1u << static_cast<unsigned>(m);
}

constexpr unsigned kAll = Bit(Model::RX10) | Bit(Model::RX20) | Bit(Model::RX20MCU) | Bit(Model::Other);

struct Command {
    std::string_view text;
    unsigned models; // Bit() of every model that knows the command
    AtAction action;
};

constexpr std::array<Command, 8> kCommands{{
    {"AT", kAll, AtAction::None},
    {"AT+CGPSPWR=1", Bit(Model::RX10), AtAction::PowerOn},
    {"AT+CGPSPWR=0", Bit(Model::RX10), AtAction::PowerOff},
    {"AT+MPOWER=5,1", Bit(Model::RX20MCU), AtAction::PowerOn},
    {"AT+MPOWER=5,0", Bit(Model::RX20MCU), AtAction::PowerOff},
    {"AT+CGPSRST=0", Bit(Model::RX10) | Bit(Model::Other), AtAction::ColdStart},
    {"AT+CGPSRST=1", Bit(Model::RX10) | Bit(Model::Other), AtAction::WarmStart},
    {"AT+CGPSSTATUS?", kAll & ~Bit(Model::RX20), AtAction::None},
}};

std::string Upper(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

std::string Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

std::string_view ModelName(Model model)
{
    switch (model) {
    case Model::RX10: return "RX10";
    case Model::RX20: return "RX20";
    case Model::RX20MCU: return "RX20MCU";
    case Model::Other: return "Other";
    }
    return "Other";
}

std::optional<Model> ParseModel(std::string_view name)
{
    for (const Model m : {Model::RX10, Model::RX20, Model::RX20MCU, Model::Other})
        if (Upper(name) == Upper(ModelName(m)))
            return m;
    return std::nullopt;
}

AtReply AtDialogue::Handle(std::string_view line, std::string_view gpsState) const
{
    const std::string command = Upper(Trim(line));
    for (const Command& c : kCommands) {
        if (command != c.text)
            continue;
        if ((c.models & Bit(m_model)) == 0)
            break;
        if (c.text == "AT+CGPSSTATUS?")
            return {"\r\n+CGPSSTATUS: " + std::string(gpsState) + "\r\n" + std::string(kOk), c.action};
        return {std::string(kOk), c.action};
    }
    return {std::string(kError), AtAction::None};
}

} // namespace vantrel::sim
