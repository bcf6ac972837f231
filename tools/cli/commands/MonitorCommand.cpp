#include "MonitorCommand.h"

#include "EpochMonitor.h"
#include "MonitorSummary.h"
#include "StationSession.h"
#include "TerminalText.h"
#include "UsageError.h"
#include "WorkDirLock.h"
#include "WorkingDirectory.h"
#include "app/SignalWatcher.h"
#include "platform/Utf8Path.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>

namespace vantrel {

namespace {

// A year: longer than any bench session, and far within the steady
// clock's range, where the end time is computed.
constexpr int kMaxSeconds = 365 * 24 * 3600;

} // namespace

MonitorCommand::MonitorCommand(CLI::App& app)
{
    CLI::App* command =
        app.add_subcommand("monitor", "run the reading loop and print every epoch: time, position, fix, satellites");
    m_station.AddTo(*command);
    command->add_flag("--json", m_json, "one JSON object a line; status lines to the standard error");
    m_secondsOption = command->add_option(
        "--seconds", m_seconds,
        "end this many seconds after the reading loop began (more than 0, at most " + std::to_string(kMaxSeconds) +
            ", a year)");
    command->callback([this] { Run(); });
}

void MonitorCommand::Run() const
{
    // NaN compares false both ways: it is refused by asking for what is sane.
    if (m_secondsOption->count() > 0 && !(m_seconds > 0 && m_seconds <= kMaxSeconds))
        RefuseUsage("monitor", "--seconds must be a number of seconds above 0 and at most " +
                                   std::to_string(kMaxSeconds) + " (a year)");
    m_station.Check("monitor");
    using Clock = std::chrono::steady_clock;
    std::filesystem::create_directories(Utf8Path(m_station.WorkDir()));
    const WorkingDirectory inside(Utf8Path(m_station.WorkDir()));
    const WorkDirLock held("monitor", 1);
    std::ostream& out = std::cout;
    EpochMonitor monitor;
    MonitorSummary summary;
    const auto print = [&] {
        for (const ReceiverEpoch& epoch : monitor.TakeEpochs()) {
            summary.Add(epoch);
            out << (m_json ? TerminalText::JsonLine(epoch.ToJson()) : TerminalText::Escape(epoch.Line())) << '\n';
        }
        out.flush();
    };
    std::atomic<bool> stopAsked{false};
    bool reading = false;
    bool endedByItself = false;
    bool logWritten = true;
    {
        StationSession session(m_json ? std::cerr : std::cout, m_station.Settings());
        const SignalWatcher signals([&] { stopAsked = true; });
        monitor.Attach(session.Station());
        reading = session.RunUntilReading(session.Station().Settings().fixTimeout, [&] { return stopAsked.load(); });
        if (reading) {
            const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(m_seconds));
            const auto timeUp = [&] { return m_seconds > 0 && Clock::now() >= end; };
            StationSession::WaitUntil([&] {
                print();
                if (stopAsked || timeUp())
                    return true;
                endedByItself = session.Station().WorkerEnded();
                return endedByItself;
            });
        }
        logWritten = session.Station().LogOpen();
        // Closing the station ends the run; epochs completed meanwhile still count.
    }
    print();
    out << (m_json ? TerminalText::JsonLine(summary.ToJson()) : TerminalText::Escape(summary.Line())) << '\n';
    out.flush();
    // What was read is lost with the station when log.txt did not take it.
    if (!logWritten)
        std::cerr << "monitor: log.txt could not be written in " << m_station.WorkDir() << '\n';
    if (!reading || endedByItself || !logWritten)
        throw CLI::RuntimeError(1);
}

} // namespace vantrel
