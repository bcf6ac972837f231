#pragma once
// The settings that a command's options give, laid over what Config.ini
// holds, for that run alone.
#include "settings/StationConfig.h"

#include <optional>
#include <string>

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

    // What was given replaces the stored value; a rate takes its place in
    // the baud list as the settings dialog would give it.
    void MergeInto(StationConfig& config) const;
};
