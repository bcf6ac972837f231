#include "SettingsOverlay.h"

#include <array>

namespace vantrel {

namespace {

// Position of a rate in the baud lists, -1 for a rate they do not offer.
int BaudIndex(int baud)
{
    static const std::array<int, 5> kBauds = {4800, 9600, 19200, 57600, 115200};
    for (std::size_t i = 0; i < kBauds.size(); ++i) {
        if (kBauds[i] == baud)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

void SettingsOverlay::MergeInto(StationConfig& config) const
{
    if (model)
        config.model = *model;
    if (gps)
        config.portName[0] = *gps;
    if (main)
        config.portName[1] = *main;
    if (pair)
        config.portName[2] = *pair;
    if (gpsBaud) {
        config.gpsBaud = *gpsBaud;
        config.gpsBaudIndex = BaudIndex(*gpsBaud);
    }
    if (mainBaud) {
        config.mainBaud = *mainBaud;
        config.mainBaudIndex = BaudIndex(*mainBaud);
    }
    if (rfType)
        config.rfType = *rfType;
    if (allTalkers)
        StationConfig::ChooseTalkers(config, *allTalkers);
    if (restart)
        StationConfig::ChooseRestart(config, *restart);
    for (std::size_t i = 0; i < restartTexts.size(); ++i) {
        if (restartTexts[i])
            config.restartTexts[i] = *restartTexts[i];
    }
}

} // namespace vantrel
