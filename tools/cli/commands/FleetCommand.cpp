/*
 * Takes a snapshot of the stations and prints it or writes it as a page, once or again and again
 * until a signal. Run checks the options and reads the expected names once, then either shows a
 * single snapshot or hands over to Loop. Take and Show return a failed reading or writing as text,
 * so that the single run can exit with 1 on it while the loop reports it and tries again.
 */
#include "FleetCommand.h"

#include "FleetPage.h"
#include "FleetTable.h"
#include "UsageError.h"

#include "app/SignalWatcher.h"
#include "fleet/ExpectedStations.h"
#include "fleet/FleetReader.h"
#include "fleet/FleetServer.h"
#include "platform/ReplacedFile.h"
#include "platform/Utf8Path.h"
#include "records/ResultsServer.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>

namespace vantrel {

namespace {

[[noreturn]] void Fail(const std::string& message)
{
    std::cerr << "fleet: " << message << '\n';
    throw CLI::RuntimeError(1);
}

} // namespace

FleetCommand::FleetCommand(CLI::App& app)
{
    CLI::App* fleet = app.add_subcommand("fleet", "every station of the results server: online, today's yield, last failure");
    fleet->add_option("--db", m_db, "the results server: a libpq URI, key=value pairs or service=NAME (no password)")
        ->required();
    fleet->add_option("--expect", m_expect, "the stations expected: one name a line, # comments");
    fleet->add_option("--html", m_html, "write one self-contained HTML page there instead of printing the table");
    fleet->add_option("--every", m_every, "again every SECONDS until Ctrl+C")->check(CLI::Range(1.0, 86400.0));
    fleet->add_option("--offline-after", m_offlineAfter,
                      "a station without a heartbeat for this many seconds is offline (default: 180)")
        ->check(CLI::Range(1.0, 1e9));
    fleet->callback([this] { Run(); });
}

void FleetCommand::Run() const
{
    Check();
    std::vector<std::string> expected;
    if (!m_expect.empty()) {
        try {
            expected = ExpectedStations::Read(m_expect);
        } catch (const std::runtime_error& error) {
            RefuseUsage("fleet", std::string("--expect: ") + error.what());
        }
    }
    // The option's range starts at 1, so a value above 0 means that --every was given; without it
    // the member is still 0.
    if (m_every > 0)
        return Loop(expected);
    std::string error;
    const std::optional<FleetSnapshot> snapshot = Take(expected, error);
    if (!snapshot)
        Fail(error);
    if (const auto written = Show(*snapshot))
        Fail(*written);
}

void FleetCommand::Check() const
{
    if (const auto refusal = ResultsServer::Refusal(m_db))
        RefuseUsage("fleet", "--db: " + *refusal);
    if (m_html.empty())
        return;
    // A page that does not exist yet passes, while a directory or a device under that name is
    // refused. The overloads taking an error code keep a failed query from throwing.
    std::error_code unknown;
    const std::filesystem::path page = Utf8Path(m_html);
    const std::filesystem::file_status status = std::filesystem::status(page, unknown);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        RefuseUsage("fleet", "--html: " + m_html + ": not a regular file");
    // A bare name such as fleet.html has an empty parent path, which is no directory to ask about,
    // so "." stands in for it.
    const std::filesystem::path folder = page.parent_path().empty() ? "." : page.parent_path();
    if (!std::filesystem::is_directory(folder, unknown))
        RefuseUsage("fleet", "--html: no folder " + Utf8Text(folder));
}

void FleetCommand::Loop(const std::vector<std::string>& expected) const
{
    std::mutex mutex;
    std::condition_variable woken;
    bool stopAsked = false;
    const SignalWatcher signals([&] {
        // Setting the flag under the mutex keeps the wake-up from falling between the loop's test
        // of it and its wait, which would delay the stop by up to a whole period.
        const std::lock_guard lock(mutex);
        stopAsked = true;
        woken.notify_all();
    });
    // Rounded to whole milliseconds: --every 2.5 waits 2500 ms. The wait begins after a snapshot
    // was shown, so two readings lie the period plus the work apart.
    const auto period = std::chrono::milliseconds(static_cast<long long>(std::llround(m_every * 1000)));
    // Empty stands for a round that succeeded, so a first round without trouble says nothing.
    std::string lastProblem;
    for (;;) {
        std::string problem;
        if (const auto snapshot = Take(expected, problem))
            problem = Show(*snapshot).value_or(std::string());
        // Said once when it changes, not once a period.
        if (problem != lastProblem)
            std::cerr << "fleet: " << (problem.empty() ? std::string("the results server answers again") : problem)
                      << '\n';
        lastProblem = problem;
        std::unique_lock lock(mutex);
        // True only when a stop was asked for, also when that happened during the reading; a
        // period that merely ran out gives false and starts the next round.
        if (woken.wait_for(lock, period, [&] { return stopAsked; }))
            return;
    }
}

std::optional<FleetSnapshot> FleetCommand::Take(const std::vector<std::string>& expected, std::string& error) const
{
    // A session of its own each time: a server restarted between two
    // periods is simply read again.
    DatabaseResult<std::unique_ptr<FleetServer>> server = FleetServer::Connect(m_db);
    if (!server) {
        error = server.error;
        return std::nullopt;
    }
    DatabaseResult<FleetSnapshot> snapshot = FleetReader::Read(**server.value, m_offlineAfter);
    if (!snapshot) {
        error = snapshot.error;
        return std::nullopt;
    }
    ExpectedStations::MarkIn(*snapshot.value, expected);
    return std::move(*snapshot.value);
}

std::optional<std::string> FleetCommand::Show(const FleetSnapshot& snapshot) const
{
    // The page is given the period in whole seconds, rounded up: 2.5 becomes 3, and the 0 of a
    // single run stays 0.
    if (!m_html.empty())
        return ReplacedFile::Write(m_html, FleetPage::Html(snapshot, static_cast<int>(std::ceil(m_every))));
    std::cout << FleetTable::Text(snapshot) << std::flush;
    return std::nullopt;
}

} // namespace vantrel
