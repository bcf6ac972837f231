#pragma once
// The five module models the station knows, in one table: what the settings
// dialog offers and shows, which ports Run and the console open, how the
// module is brought up and restarted, and what decides its fix. Config.ini
// keeps a model as its index in this table.
#include "settings/BringUpStep.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

struct ModuleModel {
    // The ports a model works with, and their rates.
    enum class Ports {
        GpsOnly,    // the GPS port alone
        GpsAndMain, // the GPS port and the Main port (AT commands), each at its own rate
        // GPS, Main and PAIR, all at the GPS rate: the GPS port comes from
        // the virtual GPS list; Main and PAIR are opened only to check them
        // and then left to the external runner.
        GpsMainAndPair,
    };
    // How a TTFF trial restarts the module.
    enum class Restart {
        NmeaOnGps,       // the restart sentence on the GPS port
        AtResetThenNmea, // an AT reset on the Main port, then the restart sentence
        Runner,          // the external runner started again in the start type's mode
        // A module of another make: the restart protocol chosen for it
        // (StationConfig::Protocol), SiRF's sentence unless another is chosen.
        ChosenProtocol,
    };

    int index;        // the value Config.ini keeps
    const char* name; // as the settings dialog, the CLI and the reports show it
    Ports ports;
    // Run's bring-up: these steps, or the external runner's start.
    std::span<const BringUpStep> bringUpSteps;
    bool throughRunner;
    Restart restart;
    bool offersHot;
    // The fix counts only when the module's chip reports it (PGLOR,FIX).
    bool chipReportDecidesFix;

    // One port that Run and the console open for a model, in opening order:
    // its place as the window numbers its ports, whether it runs at the Main
    // rate (else the GPS rate), and whether it stays open for the run.
    struct PortOpening {
        int port;
        bool mainRate;
        bool keptOpen;
    };
    static std::span<const PortOpening> Openings(Ports ports);

    bool ChoosesProtocol() const { return restart == Restart::ChosenProtocol; }
    bool UsesMain() const { return ports != Ports::GpsOnly; }
    bool UsesPair() const { return ports == Ports::GpsMainAndPair; }

    static std::span<const ModuleModel> All();
    // The model kept as `index`; null for a number outside the table.
    static const ModuleModel* OfIndex(int index);
    // The model of that name; null for an unknown name.
    static const ModuleModel* Named(std::string_view name);
    // "RX10" for 0 and so on; empty for a number outside the table.
    static std::string NameOf(int index);
    // "RX10, RX20, RX20MCU, RX30 or Other", for messages and help texts.
    static std::string NameList();
    // Every model's name, in the table's order.
    static std::vector<std::string> Names();
};

} // namespace vantrel
