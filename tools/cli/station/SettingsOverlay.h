#pragma once
// The settings that a command's options give, laid over what Config.ini
// holds, for that run alone.
#include "settings/StationConfig.h"

#include <array>
#include <optional>
#include <string>

namespace vantrel {

struct SettingsOverlay {
    std::optional<int> model;
    std::optional<std::string> gps;
    std::optional<std::string> main;
    std::optional<std::string> pair;
    std::optional<int> gpsBaud;
    std::optional<int> mainBaud;
    std::optional<int> rfType;
    // Every system's talkers (true) or GP alone.
    std::optional<bool> allTalkers;
    // The restart protocol's key, and the Custom texts given (warm, cold, hot).
    std::optional<std::string> restart;
    std::array<std::optional<std::string>, 3> restartTexts;

    // What was given replaces the stored value; a rate takes its place in
    // the baud list as the settings dialog would give it.
    void MergeInto(StationConfig& config) const;
};

} // namespace vantrel
