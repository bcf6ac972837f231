#pragma once
// The options that choose the module and its ports, shared by the
// subcommands that run the station: --workdir, --model, --gps, --main,
// --pair, --gps-baud, --main-baud, --rf-type, --talkers, --restart and
// --restart-text.
//
// What they do not give comes from the working directory's Config.ini, as
// the window has it; what they give is for this run alone and never saved.
// A port path (a name with '/') is taken relative to the directory the
// program was started in, not to --workdir.
#include "SettingsOverlay.h"
#include "settings/StationConfig.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {

class StationOptions {
public:
    void AddTo(CLI::App& command);
    // Refuses (see RefuseUsage) options that cannot make a station: an
    // empty port name, a rate or RF type out of range, and, with what
    // Config.ini stores, a port that the model needs and nobody named.
    // Reads Config.ini, writes nothing.
    void Check(const std::string& command) const;
    SettingsOverlay Settings() const;
    // Config.ini of the working directory, read without changing anything.
    StationConfig Stored() const;
    // The model of this run: --model, else Config.ini's.
    int Model() const;
    // True when an option other than --workdir was given.
    bool AnySettingGiven() const;
    const std::string& WorkDir() const { return m_workdir; }

private:
    std::string PortOf(const std::string& name) const;

    std::filesystem::path m_callerDir;
    std::string m_workdir = ".";
    std::string m_model;
    CLI::Option* m_gpsOption = nullptr;
    CLI::Option* m_mainOption = nullptr;
    CLI::Option* m_pairOption = nullptr;
    std::string m_gps;
    std::string m_main;
    std::string m_pair;
    int m_gpsBaud = 0;
    int m_mainBaud = 0;
    CLI::Option* m_gpsBaudOption = nullptr;
    CLI::Option* m_mainBaudOption = nullptr;
    int m_rfType = -1;
    CLI::Option* m_rfTypeOption = nullptr;
    std::string m_talkers;
    std::string m_restart;
    std::vector<std::string> m_restartTexts;
};

} // namespace vantrel
