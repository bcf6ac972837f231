#include "DesktopStation.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vantrel {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Large enough for the main window at one and a half times its size.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1440;

// Bounds for programs coming up and windows showing: far above what an idle
// machine needs, because the machine is shared and a sanitizer build is
// several times slower.
constexpr auto kStartBound = 60s;
constexpr auto kReactBound = 15s;
// Longer than the double-click time of Qt and of the desktops (400-500 ms).
constexpr auto kDoubleClickPause = 700ms;
// For the station and the simulator to close their ports and files.
constexpr auto kStopGrace = 5s;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ScaleText(double scale)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", scale);
    return text;
}

// The simulator announces its ports on its first output line (--json).
std::map<std::string, std::string> ReadPorts(const fs::path& out, Process& sim)
{
    const auto end = std::chrono::steady_clock::now() + kStartBound;
    while (std::chrono::steady_clock::now() < end && !sim.Wait(0ms)) {
        const std::string text = ReadFile(out);
        const auto newline = text.find('\n');
        if (newline != std::string::npos)
            return nlohmann::json::parse(text.substr(0, newline)).get<std::map<std::string, std::string>>();
        std::this_thread::sleep_for(20ms);
    }
    throw std::runtime_error("vantrel-sim announced no ports");
}

} // namespace

DesktopStation::DesktopStation(const Options& options) : m_dir("vantrel-desktop")
{
    try {
        m_x = std::make_unique<XServer>(m_dir.Path().string(), kScreenWidth, kScreenHeight);
        m_input = std::make_unique<XInput>(m_x->Display());

        Process::Options sim;
        sim.environment["VANTREL_DEVICEMAP"] = (m_dir / "devicemap").string();
        sim.directory = m_dir.Path();
        sim.output = Process::Stream::File(m_dir / "sim.out");
        sim.errors = Process::Stream::File(m_dir / "sim.log");
        std::vector<std::string> simArgv{options.simExe};
        simArgv.insert(simArgv.end(), options.simArgs.begin(), options.simArgs.end());
        simArgv.insert(simArgv.end(), {"--truth", TruthFile().string(), "--json"});
        m_sim = std::make_unique<Process>(options.simExe, simArgv, sim);
        m_ports = ReadPorts(m_dir / "sim.out", *m_sim);

        fs::create_directories(m_dir / "runtime");
        fs::permissions(m_dir / "runtime", fs::perms::owner_all);
        Process::Options station = sim;
        station.environment["DISPLAY"] = m_x->Display();
        station.environment["QT_QPA_PLATFORM"] = "xcb";
        station.environment["QT_SCALE_FACTOR"] = ScaleText(options.scale);
        station.environment["VANTREL_UI_PROBE"] = (m_dir / "probe.json").string();
        station.environment["XDG_RUNTIME_DIR"] = (m_dir / "runtime").string();
        station.output = Process::Stream::File(m_dir / "station.out");
        station.errors = Process::Stream::File(m_dir / "station.log");
        m_station = std::make_unique<Process>(options.stationExe, std::vector<std::string>{options.stationExe}, station);
        if (!WaitFor([](const UiSnapshot& ui) { return ui.Active(kMainWindow); }, kStartBound))
            throw std::runtime_error("the station's window did not show: " + StationMessages());
    } catch (...) {
        End();
        throw;
    }
}

DesktopStation::~DesktopStation()
{
    End();
}

void DesktopStation::End()
{
    // The station first: it closes its ports before the simulator behind
    // them ends, and its window before the X server goes.
    for (std::unique_ptr<Process>* child : {&m_station, &m_sim}) {
        if (*child)
            (*child)->End(kStopGrace);
        child->reset();
    }
    m_x.reset();
}

std::string DesktopStation::StationMessages() const
{
    return ReadFile(m_dir / "station.log");
}

UiSnapshot DesktopStation::Now() const
{
    // The probe renames a complete report into place, so a report that
    // does not parse can only be a missing one.
    auto report = nlohmann::json::parse(ReadFile(m_dir / "probe.json"), nullptr, false);
    return UiSnapshot(report.is_discarded() ? nlohmann::json::object() : std::move(report));
}

std::optional<UiSnapshot> DesktopStation::WaitFor(const std::function<bool(const UiSnapshot&)>& done,
                                                  std::chrono::milliseconds bound) const
{
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        UiSnapshot ui = Now();
        if (done(ui))
            return ui;
        if (std::chrono::steady_clock::now() >= end)
            return std::nullopt;
        std::this_thread::sleep_for(50ms);
    }
}

std::size_t DesktopStation::CountStatus(const UiSnapshot& ui, const std::string& head)
{
    std::size_t count = 0;
    for (const auto& line : ui.Lines(kMainWindow, 1017))
        count += line.rfind(head, 0) == 0;
    return count;
}

bool DesktopStation::WaitForStatus(const std::string& head, std::chrono::milliseconds bound, std::size_t skip) const
{
    return WaitFor([&](const UiSnapshot& ui) { return CountStatus(ui, head) > skip; }, bound).has_value();
}

bool DesktopStation::ClickControl(const std::string& window, int id) const
{
    const UiSnapshot ui = Now();
    const nlohmann::json* control = ui.Control(window, id);
    if (!control || ProbeRect(control->at("visible")).Empty())
        return false;
    m_input->Click(ui.ScreenCentre(window, control->at("visible")));
    return true;
}

std::optional<ScreenPoint> DesktopStation::ToolButtonAt(const std::string& text) const
{
    const UiSnapshot ui = Now();
    const nlohmann::json* button = ui.ToolButton(kMainWindow, text);
    if (!button)
        return std::nullopt;
    return ui.ScreenCentre(kMainWindow, button->at("visible"));
}

bool DesktopStation::ClickToolButton(const std::string& text) const
{
    const auto at = ToolButtonAt(text);
    if (at)
        m_input->Click(*at);
    return at.has_value();
}

bool DesktopStation::ChooseFromList(const std::string& window, int id, const std::string& entry,
                                    const ListWatcher& whileOpen) const
{
    // The arrow opens the list; a click elsewhere on an editable combo
    // box goes into its edit field.
    const UiSnapshot closed = Now();
    const nlohmann::json* combo = closed.Control(window, id);
    if (!combo || !combo->contains("arrow") || ProbeRect(combo->at("arrow")).Empty())
        return false;
    m_input->Click(closed.ScreenCentre(window, combo->at("arrow")));
    const auto opened = std::chrono::steady_clock::now();
    // The list may still move while it opens: its rows count once two
    // reports in a row agree on them.
    nlohmann::json lastRows;
    const auto open = WaitFor(
        [&](const UiSnapshot& ui) {
            const nlohmann::json* combo = ui.Control(window, id);
            if (!combo || !combo->contains("popup"))
                return false;
            const nlohmann::json rows = combo->at("popup").at("rows");
            const bool settled = rows == lastRows;
            lastRows = rows;
            return settled;
        },
        kReactBound);
    if (!open)
        return false;
    if (whileOpen)
        whileOpen(id, *open);
    // The current row lies under the click that opened the list: a second
    // click there within the double-click time would be a double click,
    // which the list does not take as a choice. An operator pauses too.
    std::this_thread::sleep_until(opened + kDoubleClickPause);
    for (const auto& row : lastRows) {
        if (row.at("text") == entry && !ProbeRect(row.at("rect")).Empty()) {
            m_input->Click(open->ScreenCentre(window, row.at("rect")));
            return WaitFor(
                       [&](const UiSnapshot& ui) {
                           const nlohmann::json* combo = ui.Control(window, id);
                           return combo && !combo->contains("popup") && combo->value("text", "") == entry;
                       },
                       kReactBound)
                .has_value();
        }
    }
    m_input->Key("Escape");
    return false;
}

bool DesktopStation::ReplaceText(const std::string& window, int id, const std::string& typed,
                                 const std::string& shown) const
{
    if (!ClickControl(window, id))
        return false;
    m_input->Key("ctrl+a");
    m_input->Type(typed);
    return WaitFor([&](const UiSnapshot& ui) { return ui.Text(window, id) == shown; }, kReactBound).has_value();
}

std::string DesktopStation::SetUpModule(const std::string& model, const ListWatcher& whileOpen, bool allTalkers,
                                        const ListChoices& more) const
{
    if (!ClickToolButton("Setup"))
        return "no Setup button";
    if (!WaitFor([](const UiSnapshot& ui) { return ui.Active(kSettingsWindow); }, kReactBound))
        return "the settings dialog did not open";
    ListChoices choices{{1010, model}, {1003, Port("gps")}};
    // A model with a GPS port alone (RX20) leaves the Main port as it is.
    if (m_ports.contains("main"))
        choices.emplace_back(1008, Port("main"));
    choices.insert(choices.end(), more.begin(), more.end());
    for (const auto& [id, entry] : choices) {
        if (!ChooseFromList(kSettingsWindow, id, entry, whileOpen))
            return "could not choose " + entry + " in list " + std::to_string(id);
    }
    constexpr int kTalkersBox = 1129;
    if (allTalkers && !ClickControl(kSettingsWindow, kTalkersBox))
        return "no All talkers box";
    if (!ClickControl(kSettingsWindow, 1))
        return "no OK button";
    if (!WaitFor([](const UiSnapshot& ui) { return ui.Window(kSettingsWindow) == nullptr; }, kReactBound))
        return "the settings dialog did not close on OK";
    return "";
}

bool DesktopStation::Screenshot(const fs::path& png) const
{
    const fs::path request = m_dir / "probe.json.shot-request";
    std::error_code ignored;
    fs::remove(png, ignored);
    // Renamed into place: the probe never reads half a request.
    const fs::path partial = m_dir / "shot-request.tmp";
    std::ofstream(partial) << fs::absolute(png).string() << "\n";
    fs::rename(partial, request);
    const auto end = std::chrono::steady_clock::now() + kReactBound;
    while (fs::exists(request) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(50ms);
    return !fs::exists(request) && fs::exists(png);
}

} // namespace vantrel
