#pragma once
// The station's real window on a virtual X server of its own, against the
// simulated module, driven with real X input: what an operator meets.
//
// A session makes a scratch folder (the station's working directory, with
// its Config.ini and log.txt, the device map, the simulator's truth log,
// the probe's report and every program's messages), starts Xvfb, vantrel-sim
// on pseudo-terminals and vantrel with its widget probe, and ends all three
// (station first) and removes the folder when it ends.
#include "UiSnapshot.h"
#include "XInput.h"
#include "XServer.h"

#include "platform/Process.h"
#include "platform/TemporaryDirectory.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

inline const std::string kMainWindow = "Tarvix Vantrel V3.00";
inline const std::string kSettingsWindow = "SET";

class DesktopStation {
public:
    struct Options {
        std::string stationExe;
        std::string simExe;
        // Qt's scale factor for the station's window (QT_SCALE_FACTOR).
        double scale = 1.0;
        // The simulator's arguments; --json and --truth are added.
        std::vector<std::string> simArgs;
    };

    // Throws when a program does not come up or the window does not show.
    explicit DesktopStation(const Options& options);
    ~DesktopStation();
    DesktopStation(const DesktopStation&) = delete;
    DesktopStation& operator=(const DesktopStation&) = delete;

    const std::filesystem::path& WorkDir() const { return m_dir.Path(); }
    // The simulator's port of a role ("gps", "main").
    std::string Port(const std::string& role) const { return m_ports.at(role); }
    std::filesystem::path TruthFile() const { return m_dir / "truth.jsonl"; }
    // The station's standard error so far, for failure messages.
    std::string StationMessages() const;
    bool StationRunning() { return !m_station->Wait(std::chrono::milliseconds(0)); }
    // The station's process, for what /proc tells of it (processor time, memory).
    int StationPid() const { return m_station->Pid(); }
    const XInput& Input() const { return *m_input; }

    // The probe's latest report.
    UiSnapshot Now() const;
    // Reads reports until one satisfies `done`; that one, or none after `bound`.
    std::optional<UiSnapshot> WaitFor(const std::function<bool(const UiSnapshot&)>& done,
                                      std::chrono::milliseconds bound) const;
    // Waits until a status line of the main window's status pane begins with
    // `head`, counting only lines after the first `skip` such lines.
    bool WaitForStatus(const std::string& head, std::chrono::milliseconds bound, std::size_t skip = 0) const;
    static std::size_t CountStatus(const UiSnapshot& ui, const std::string& head);

    // Clicks the middle of the visible part of control `id`; false when the
    // window or the control is not there.
    bool ClickControl(const std::string& window, int id) const;
    // Where the tool-bar button `text` is on the screen (it must be shown).
    std::optional<ScreenPoint> ToolButtonAt(const std::string& text) const;
    bool ClickToolButton(const std::string& text) const;
    // Called with the report of an open list, before its row is clicked.
    using ListWatcher = std::function<void(int id, const UiSnapshot& open)>;
    // Opens the drop-down list of combo `id` with a click and clicks its row
    // `entry`; false when the list did not open, has no such row in view, or
    // did not take it.
    bool ChooseFromList(const std::string& window, int id, const std::string& entry,
                        const ListWatcher& whileOpen = nullptr) const;
    // Clicks into edit `id`, selects all of its text and types `typed`; true
    // when the control then shows `shown` (an upper-case control shows what
    // was typed in capitals).
    bool ReplaceText(const std::string& window, int id, const std::string& typed, const std::string& shown) const;
    // Setup, then in the settings dialog the model and the simulator's GPS
    // and Main ports (the Main port when it has one) from the lists, then
    // the entries `more` (list id, entry) in order, the "All talkers" box
    // when asked, then OK. An empty text when all went well, else what went
    // wrong.
    using ListChoices = std::vector<std::pair<int, std::string>>;
    std::string SetUpModule(const std::string& model, const ListWatcher& whileOpen = nullptr, bool allTalkers = false,
                            const ListChoices& more = {}) const;

    // Grabs the screen area of the station's windows into a PNG file.
    bool Screenshot(const std::filesystem::path& png) const;

private:
    // Ends the programs that run, each given time to close what it holds.
    void End();

    // Removed after everything that works in it has ended.
    TemporaryDirectory m_dir;
    std::unique_ptr<XServer> m_x;
    std::unique_ptr<XInput> m_input;
    std::unique_ptr<Process> m_sim;
    std::map<std::string, std::string> m_ports;
    std::unique_ptr<Process> m_station;
};

} // namespace vantrel
