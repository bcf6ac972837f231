#include "SideBySideTtff.h"

#include "app/SignalWatcher.h"
#include "platform/Process.h"
#include "stats/TtffReportFile.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace vantrel {

namespace {

constexpr const char* kReportName = "ttff-report.json";
// How often the loop that streams the children's lines looks for a signal.
constexpr std::chrono::milliseconds kSignalCheck{200};

} // namespace

SideBySideTtff::SideBySideTtff(const std::vector<StationEntry>& entries, const std::filesystem::path& workdir)
{
    const std::filesystem::path base = std::filesystem::absolute(workdir);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Station station;
        station.name = "station-" + std::to_string(i + 1);
        station.entry = entries[i];
        station.workdir = base / station.name;
        station.report = station.workdir / kReportName;
        m_stations.push_back(std::move(station));
    }
}

std::size_t SideBySideTtff::DefaultJobs()
{
    return std::max(1u, std::thread::hardware_concurrency()) * 4;
}

std::unique_ptr<Process> SideBySideTtff::Start(const std::string& program,
                                                    const std::vector<std::string>& testArguments,
                                                    const Station& station) const
{
    std::filesystem::create_directories(station.workdir);
    // A report left by an earlier test must not pass for this one's.
    std::filesystem::remove(station.report);
    std::vector<std::string> arguments = {"vantrel-cli", "ttff", "--workdir", Utf8Text(station.workdir)};
    for (const std::string& word : station.entry.Arguments())
        arguments.push_back(word);
    arguments.insert(arguments.end(), {"--report", Utf8Text(station.report)});
    arguments.insert(arguments.end(), testArguments.begin(), testArguments.end());
    return std::make_unique<Process>(program, arguments);
}

void SideBySideTtff::Run(const std::string& program, const std::vector<std::string>& testArguments, std::ostream& out,
                         std::size_t jobs)
{
    const SignalWatcher signals([] {});
    std::vector<std::unique_ptr<Process>> children(m_stations.size());
    std::size_t started = 0;
    std::size_t running = 0;
    bool passedOn = false;
    for (;;) {
        while (!passedOn && started < m_stations.size() && running < std::max<std::size_t>(jobs, 1)) {
            children[started] = Start(program, testArguments, m_stations[started]);
            ++started;
            ++running;
        }
        std::vector<Process*> reading;
        std::vector<std::size_t> owners;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i] && children[i]->OutputOpen()) {
                reading.push_back(children[i].get());
                owners.push_back(i);
            }
        }
        if (reading.empty())
            break;
        const std::vector<std::size_t> ready = Process::AwaitOutput(reading, kSignalCheck);
        if (signals.LastSignal() != 0 && !passedOn) {
            for (Process* child : reading)
                child->Stop();
            passedOn = true;
        }
        for (const std::size_t k : ready) {
            Process& child = *reading[k];
            for (const std::string& line : child.ReadLines())
                out << '[' << m_stations[owners[k]].name << "] " << line << '\n';
            // Its output ended with it: its place goes to the next station.
            if (!child.OutputOpen()) {
                m_stations[owners[k]].status = child.Wait();
                --running;
            }
        }
        out.flush();
    }
    m_stopSignal = signals.LastSignal();
}

SideBySideTtff::Outcome SideBySideTtff::Collect(std::ostream& problems) const
{
    Outcome outcome;
    bool versionsAgree = true;
    for (std::size_t i = 0; i < m_stations.size(); ++i) {
        const Station& station = m_stations[i];
        outcome.everyStationPassed = outcome.everyStationPassed && station.status == 0;
        nlohmann::json simulator = nullptr;
        std::size_t trials = 0;
        try {
            const TtffReport report = TtffReportFile::Read(Utf8Text(station.report), ReportOptions{});
            report.ForEachRecord([&](const TrialRecord& record) {
                outcome.records.push_back(record);
                ++trials;
            });
            const std::string version = report.Options().simulatorVersion;
            if (!version.empty())
                simulator = {{"version", version}};
            if (i == 0)
                outcome.simulatorVersion = version;
            versionsAgree = versionsAgree && version == outcome.simulatorVersion;
        } catch (const std::runtime_error& error) {
            problems << '[' << station.name << "] no report: " << error.what() << '\n';
            versionsAgree = false;
        }
        outcome.everyStationTested = outcome.everyStationTested && trials > 0;
        outcome.stations.push_back({{"name", station.name},
                                    {"model", station.entry.model},
                                    {"gps", station.entry.Value("gps")},
                                    {"workdir", Utf8Text(station.workdir)},
                                    {"exit_status", station.status},
                                    {"trials", trials},
                                    {"simulator", simulator}});
    }
    if (!versionsAgree)
        outcome.simulatorVersion.clear();
    return outcome;
}

} // namespace vantrel
