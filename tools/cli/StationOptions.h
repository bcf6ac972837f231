#pragma once
// The options that choose the module and its ports, shared by the
// subcommands that run the station: --workdir, --model, --gps, --main,
// --pair, --gps-baud, --main-baud, --rf-type, --talkers.
#include "HeadlessStation.h"

#include <CLI/CLI.hpp>

#include <string>

class StationOptions {
public:
    void AddTo(CLI::App& command);
    StationSettings Settings() const;
    // True when an option other than --workdir was given.
    bool AnySettingGiven() const;
    const std::string& WorkDir() const { return m_workdir; }

private:
    std::string m_workdir = ".";
    std::string m_model;
    std::string m_gps;
    std::string m_main;
    std::string m_pair;
    int m_gpsBaud = 0;
    int m_mainBaud = 0;
    int m_rfType = -1;
    std::string m_talkers;
};
