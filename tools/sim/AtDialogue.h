#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::sim {

enum class Model { RX10, RX20, RX20MCU, Other };

std::string_view ModelName(Model model);
std::optional<Model> ParseModel(std::string_view name);

// What an AT command asks the module to do besides answering.
enum class AtAction { None, PowerOn, PowerOff, ColdStart, WarmStart };

struct AtReply {
    std::string text; // the whole reply, line ends included
    AtAction action = AtAction::None;
};

// The Main port's AT command set, per model (commands are matched without
// regard to case, as modems do):
//   AT                all models                  OK
//   AT+CGPSPWR=1 / =0 RX10                        GPS part on / off
//   AT+MPOWER=5,1 / 0 RX20MCU                     GPS part on / off
//   AT+CGPSRST=0 / =1 RX10, Other                 cold / warm start
//   AT+CGPSSTATUS?    RX10, RX20MCU, Other        "+CGPSSTATUS: <state>" and OK
// Anything else is answered "ERROR". The module does not echo commands.
class AtDialogue {
public:
    explicit AtDialogue(Model model) : m_model(model) {}

    // `gpsState` is the text of the status reply: "Location 3D Fix",
    // "Location Not Fix" or "Location Unknown".
    AtReply Handle(std::string_view line, std::string_view gpsState) const;

    static constexpr std::string_view kOk = "\r\nOK\r\n";
    static constexpr std::string_view kError = "\r\nERROR\r\n";

private:
    Model m_model;
};

} // namespace vantrel::sim
