#include "settings/ModuleModel.h"

#include "settings/ChoiceText.h"

#include <array>

namespace vantrel {

namespace {

constexpr int kNone = BringUpStep::kNoPort;
constexpr int kGps = BringUpStep::kGpsPort;
constexpr int kMain = BringUpStep::kMainPort;
constexpr int kTimeLimit = BringUpStep::kTimeLimit;

const char* const kNoNmea = "[FAIL:] No GPS NMEA output!please check.";

const BringUpStep kRx10Steps[] = {
    {"[INFO:] Please Open module power,connecting...", kNone, "", "", 0, ""},
    {"[INFO:] 'AT' command Test com port!", kMain, "AT", "OK", 5, "[FAIL:] Connect Module fail!please retry."},
    {"[INFO:] AT+CGPSPWR=1 Power on!", kMain, "AT+CGPSPWR=1", "OK", 5, "[FAIL:] Module power on fail!please check."},
    {"[INFO:] AT+CGPSRST=0 Module reset!", kMain, "AT+CGPSRST=0", "OK", 5, "[FAIL:] Module reset fail!please check."},
    {"[INFO:] Waitting for GPS NMEA output...", kGps, "AT", "$GPGGA", kTimeLimit, kNoNmea},
    {"[INFO:] GPS NMEA output pass!", kNone, "", "", 0, ""},
};

const BringUpStep kRx20Steps[] = {
    {"[INFO:] Please Open module power,connecting...", kGps, "AT", "$GPGGA", kTimeLimit, kNoNmea},
    {"[INFO:] GPS NMEA output pass!", kNone, "", "", 0, ""},
};

const BringUpStep kRx20McuSteps[] = {
    {"[INFO:] Please Open module power,connecting...", kNone, "", "", 0, ""},
    {"[INFO:] 'AT' command Test com port!", kNone, "", "", 0, ""},
    {"[INFO:] AT+MPOWER=5,1 Power on!", kMain, "AT+MPOWER=5,1", "OK", 5, "[FAIL:] Module power on fail!please check."},
    {"[INFO:] Waitting for GPS NMEA output...", kGps, "AT", "$GPGGA", kTimeLimit, kNoNmea},
    {"[INFO:] GPS NMEA output pass!", kNone, "", "", 0, ""},
};

using Ports = ModuleModel::Ports;
using Restart = ModuleModel::Restart;

// The index of each row is its position: Config.ini files written by every
// earlier version keep these numbers.
const std::array<ModuleModel, 5> kModels = {{
    {0, "RX10", Ports::GpsAndMain, kRx10Steps, false, Restart::AtResetThenNmea, false, false},
    {1, "RX20", Ports::GpsOnly, kRx20Steps, false, Restart::NmeaOnGps, false, false},
    {2, "RX20MCU", Ports::GpsAndMain, kRx20McuSteps, false, Restart::NmeaOnGps, false, false},
    {3, "RX30", Ports::GpsMainAndPair, {}, true, Restart::Runner, true, true},
    // A module of another make: its ports are opened and read, nothing is sent to bring it up.
    {4, "Other", Ports::GpsAndMain, {}, false, Restart::ChosenProtocol, false, false},
}};

} // namespace

std::span<const ModuleModel::PortOpening> ModuleModel::Openings(Ports ports)
{
    constexpr int kPair = BringUpStep::kPairPort;
    static const PortOpening kGpsOnly[] = {{kGps, false, true}};
    static const PortOpening kGpsAndMain[] = {{kGps, false, true}, {kMain, true, true}};
    static const PortOpening kGpsMainAndPair[] = {{kGps, false, true}, {kMain, false, false}, {kPair, false, false}};
    switch (ports) {
    case Ports::GpsAndMain:
        return kGpsAndMain;
    case Ports::GpsMainAndPair:
        return kGpsMainAndPair;
    case Ports::GpsOnly:
        break;
    }
    return kGpsOnly;
}

std::span<const ModuleModel> ModuleModel::All()
{
    return kModels;
}

const ModuleModel* ModuleModel::OfIndex(int index)
{
    for (const auto& model : kModels) {
        if (model.index == index)
            return &model;
    }
    return nullptr;
}

const ModuleModel* ModuleModel::Named(std::string_view name)
{
    for (const auto& model : kModels) {
        if (model.name == name)
            return &model;
    }
    return nullptr;
}

std::string ModuleModel::NameOf(int index)
{
    const ModuleModel* model = OfIndex(index);
    return model ? model->name : "";
}

std::vector<std::string> ModuleModel::Names()
{
    std::vector<std::string> names;
    for (const auto& model : kModels)
        names.emplace_back(model.name);
    return names;
}

std::string ModuleModel::NameList()
{
    return ChoiceText(Names());
}

} // namespace vantrel
