/*
 * Sets up, drives and takes down one end-to-end case. A test starts simulators, passes the ports
 * they announce to Apply, which makes the station on first use, and then presses Run and serves
 * the window until a condition holds. Results are read back as text from the window, from the
 * host's message boxes, from /proc and from the simulator's truth log. The working directory lasts
 * for the whole test, while the station and the simulators last until EndCase.
 */
#include "StationFixture.h"

#include "res/resource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vantrel::e2e {

StationFixture::StationFixture()
{
    // The station lists the pairs of this case only; its runner links are
    // the simulator under the names the station starts.
    ::setenv("VANTREL_DEVICEMAP", DeviceMap().c_str(), 1);
    // The links need this directory, and WriteRunnerConfig writes into it as well.
    fs::create_directories(m_workDir.Path() / "Bat");
    fs::create_symlink(simtest::SimProcess::Executable(), m_workDir.Path() / "Bat/gps50");
    fs::create_symlink(simtest::SimProcess::Executable(), m_workDir.Path() / "Bat/gps51");
}

// The body runs before the members are destroyed, so the station and the simulators end while
// their working directory still exists.
StationFixture::~StationFixture()
{
    EndCase();
}

// Can be called again when nothing is left to end, as happens when a table's last row has already
// called it. Files in the working directory stay.
void StationFixture::EndCase()
{
    // The window goes first: it ends its worker and its runner, and closes
    // the ports before the simulators behind them end.
    m_station.reset();
    m_sims.clear();
    m_printed.str("");
}

Ports StationFixture::StartSim(std::vector<std::string> args)
{
    args.push_back("--json");
    // Held in m_sims, so the process outlives this call and several simulators can run side by
    // side.
    m_sims.push_back(std::make_unique<simtest::SimProcess>(simtest::SimProcess::Executable(), args, DeviceMap(),
                                                           m_workDir.Path().string()));
    Ports ports = m_sims.back()->ReadPorts();
    // ASSERT_ needs a function returning void. After a failure here the caller gets an empty map,
    // and Apply then throws at its first at().
    EXPECT_FALSE(ports.empty()) << m_sims.back()->Stderr();
    return ports;
}

Ports StationFixture::StartPairs(int count)
{
    // Pairs count from 0: a count of 2 gives pair0.a, pair0.b, pair1.a and pair1.b, the least that
    // Apply needs for the RX30.
    return StartSim({"pair", "--count", std::to_string(count)});
}

void StationFixture::WriteRunnerConfig(const std::string& file, double timeScale) const
{
    std::ofstream out(m_workDir.Path() / file);
    out << "<?xml version=\"1.0\"?>\n<glgps>\n[CONFIG]\n"
        << "TimeScale=\"" << timeScale << "\"\n"
        << "Seed=\"7\"\n"
        << "Truth=\"" << (m_workDir.Path() / "truth.jsonl").string() << "\"\n"
        << "</glgps>\n";
}

// Window() and Host() come through here too, so either of them makes a new station after EndCase.
HeadlessStation& StationFixture::Station()
{
    if (!m_station)
        m_station = std::make_unique<HeadlessStation>(m_printed);
    return *m_station;
}

void StationFixture::Apply(int model, const Ports& ports)
{
    SettingsOverlay settings;
    settings.model = model;
    if (model == kRx30) {
        // The runner writes to the PAIR end; the null modem brings it to the
        // GPS end. The Main port is only named in the runner's configuration.
        settings.pair = ports.at("pair0.a");
        settings.gps = ports.at("pair0.b");
        settings.main = ports.at("pair1.a");
        settings.rfType = 0;
    } else {
        settings.gps = ports.at("gps");
        // A module may announce a GPS port alone; the Main port then keeps the overlay's initial
        // value.
        if (ports.count("main"))
            settings.main = ports.at("main");
    }
    Station().ApplySettings(settings);
}

bool StationFixture::ServeUntil(const std::function<bool()>& done, std::chrono::seconds bound)
{
    return Host().PumpUntil(done, bound);
}

bool StationFixture::RunUntilReading(std::chrono::seconds bound)
{
    Window().UserCommand(ID_TOOLBAR_RUN);
    // Also stops when the worker ends, so a failed bring-up returns at once instead of using up
    // the bound. A failure and a time-out both give false.
    ServeUntil([this] { return Window().Station().Reading() || Window().Station().WorkerEnded(); }, bound);
    return Window().Station().Reading();
}

std::vector<std::string> StationFixture::StatusLines()
{
    std::vector<std::string> lines;
    const std::string text = Window().GetDlgItemText(IDC_STATUS);
    std::size_t start = 0;
    // Only text closed by a line end counts: "a\r\nb\r\nc" gives "a" and "b", and the unfinished
    // "c" is left out.
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

bool StationFixture::StatusHas(const std::string& line)
{
    const auto lines = StatusLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string StationFixture::LastStatusLine()
{
    const auto lines = StatusLines();
    return lines.empty() ? std::string() : lines.back();
}

std::vector<std::string> StationFixture::MessageBoxTexts()
{
    // Holds the boxes since the station was made; reading does not clear them.
    std::vector<std::string> texts;
    for (const auto& box : Host().MessageBoxes())
        texts.push_back(box.text);
    return texts;
}

std::vector<std::vector<std::string>> StationFixture::ChildCommandLines()
{
    // Every process whose parent is this program; the per-thread lists of
    // children are not reliable while processes start and end.
    std::vector<std::vector<std::string>> children;
    const std::string self = std::to_string(::getpid());
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string text;
        // Skips entries of /proc that are not processes, and processes that ended since the
        // directory was listed.
        if (!std::getline(stat, text))
            continue;
        // pid (command) state ppid ...
        std::istringstream rest(text.substr(text.rfind(')') + 1));
        // Reading starts behind the last bracket because a command name may itself hold blanks and
        // brackets: "42 (my sim) S 7" gives state S and parent 7.
        std::string state;
        std::string ppid;
        if (!(rest >> state >> ppid) || ppid != self)
            continue;
        std::ifstream cmdline(entry.path() / "cmdline");
        std::vector<std::string> words;
        for (std::string word; std::getline(cmdline, word, '\0');)
            words.push_back(word);
        // A process that has ended but is not yet waited for has an empty command line and is left
        // out, so words[0] exists for Runners.
        if (!words.empty())
            children.push_back(words);
    }
    return children;
}

std::vector<std::vector<std::string>> StationFixture::Runners()
{
    std::vector<std::vector<std::string>> runners;
    // Matches the relative names of the links, so simulators started by StartSim under their own
    // path are not counted.
    for (auto& words : ChildCommandLines())
        if (words[0] == "Bat/gps50" || words[0] == "Bat/gps51")
            runners.push_back(std::move(words));
    return runners;
}

std::vector<nlohmann::json> StationFixture::TruthEvents(const std::string& file, const std::string& event)
{
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a line that the simulator has only half written is discarded and
        // skipped. A later call can find it complete.
        auto parsed = nlohmann::json::parse(line, nullptr, false);
        if (!parsed.is_discarded() && parsed["event"] == event)
            events.push_back(std::move(parsed));
    }
    return events;
}

} // namespace vantrel::e2e
