/*
 * Lists, shows, exports, groups and sends the runs kept in a results database, one subcommand for
 * each. The constructor binds the options to members; after the parse the chosen subcommand's
 * callback reads them, opens the database and prints. Errors of the database or the server end in
 * Fail, which throws exit status 1, while missing options go to RefuseUsage. The callbacks hold a
 * pointer to the command object, so it must outlive the parse.
 */
#include "ResultsCommand.h"

#include "ResultsExport.h"
#include "ResultsText.h"
#include "UsageError.h"
#include "platform/Utf8Path.h"

#include "records/OutboxDelivery.h"
#include "records/ResultsServer.h"
#include "settings/CINI.h"
#include "settings/StationConfig.h"

#include <array>
#include <filesystem>
#include <iostream>
#include <regex>
#include <utility>

namespace vantrel {

namespace {

const std::array<std::pair<const char*, vantrel::YieldBy>, 4> kGroupings = {{
    {"station", vantrel::YieldBy::Station},
    {"day", vantrel::YieldBy::Day},
    {"firmware", vantrel::YieldBy::Firmware},
    {"plan", vantrel::YieldBy::Plan},
}};

// CLI11 ends the program with a RuntimeError's code without printing it.
[[noreturn]] void Fail(const std::string& message)
{
    std::cerr << "results: " << message << '\n';
    throw CLI::RuntimeError(1);
}

// Unwraps a database result or ends the command with its error. The value is moved out, so types
// that cannot be copied, such as the unique_ptr from Open, pass through as well.
template <typename T>
T Checked(vantrel::DatabaseResult<T> result)
{
    if (!result)
        Fail(result.error);
    return std::move(*result.value);
}

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// a plain char can hold for bytes outside ASCII.
std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

ResultsCommand::ResultsCommand(CLI::App& app)
{
    CLI::App* results = app.add_subcommand("results", "the runs kept in the results database (results.db)");
    // Exactly one subcommand must follow: "results" alone is refused at the parse.
    results->require_subcommand(1);

    CLI::App* list = results->add_subcommand("list", "one run a line, newest first");
    AddDatabaseOptions(*list);
    AddFilters(*list);
    list->callback([this] { List(); });

    CLI::App* show = results->add_subcommand("show", "a run, its limits and its trials");
    AddDatabaseOptions(*show);
    show->add_option("run", m_run, "the run's id, or at least its first 8 hex digits")->required();
    show->callback([this] { Show(); });

    CLI::App* exported = results->add_subcommand("export", "one row (CSV) or object (JSON) per trial, to standard output");
    AddDatabaseOptions(*exported);
    AddFilters(*exported);
    CLI::Option* csv = exported->add_flag("--csv", m_csv, "CSV (RFC 4180)");
    exported->add_flag("--json", m_json, "JSON: an array of one object a line")->excludes(csv);
    exported->callback([this] { Export(); });

    CLI::App* yield = results->add_subcommand("yield", "runs, first-pass yield and TTFF by group");
    AddDatabaseOptions(*yield);
    // The accepted words come from the same table that Yield searches, so a grouping added there
    // is known to both.
    std::vector<std::string> groupings;
    for (const auto& [name, by] : kGroupings)
        groupings.emplace_back(name);
    yield->add_option("--by", m_by, "group by station, day, firmware or plan (default: station)")
        ->check(CLI::IsMember(groupings));
    yield->callback([this] { Yield(); });

    CLI::App* sync = results->add_subcommand("sync", "send the runs that wait to the results server now");
    AddDatabaseOptions(*sync);
    sync->add_option("--server", m_server,
                     "the results server: a libpq URI, key=value list or service=NAME (default: Config.ini's "
                     "ResultsServer in the working directory)");
    sync->callback([this] { Sync(); });
}

void ResultsCommand::AddDatabaseOptions(CLI::App& command)
{
    command.add_option("--db", m_db, "the results database (default: results.db in the working directory)");
    command.add_option("--workdir", m_workdir, "working directory: where results.db is (default: here)");
}

// Called for list and again for export. Both sets of options write to the same members, and every
// option is remembered so that Given can find the one that was used.
void ResultsCommand::AddFilters(CLI::App& command)
{
    const CLI::Validator day(
        [](const std::string& text) {
            // The whole text must match, so 2024-1-5 is refused for its missing zeros. The fixed
            // width also makes the order of the texts the order of the days.
            static const std::regex form("[0-9]{4}-[0-9]{2}-[0-9]{2}");
            return std::regex_match(text, form) ? std::string() : "not a day YYYY-MM-DD: " + text;
        },
        "YYYY-MM-DD");
    m_filterOptions.insert(
        m_filterOptions.end(),
        {command.add_option("--serial", m_serial, "only runs of this serial number"),
         command.add_option("--station", m_station, "only runs of this station"),
         command.add_option("--since", m_since, "only runs started on this day or later")->check(day),
         command.add_option("--outcome", m_outcome, "only runs that ended so, or never ended")
             ->check(CLI::IsMember({"PASS", "FAIL", "ERROR", "ABORTED", "UNFINISHED"}, CLI::ignore_case))});
}

// Looks at the count of the option rather than at its value, so a filter given as an empty text
// still differs from one left out. The name occurs twice in m_filterOptions, once for list and
// once for export; the one of the subcommand not used has a count of 0.
std::optional<std::string> ResultsCommand::Given(const std::string& option, const std::string& value) const
{
    for (const CLI::Option* given : m_filterOptions)
        if (given->get_name() == option && given->count() > 0)
            return value;
    return std::nullopt;
}

vantrel::RunFilter ResultsCommand::Filter() const
{
    vantrel::RunFilter filter;
    filter.serial = Given("--serial", m_serial);
    filter.station = Given("--station", m_station);
    filter.since = Given("--since", m_since);
    // The option is accepted in any case, and "pass" reaches the filter as "PASS".
    filter.outcome = Given("--outcome", Upper(m_outcome));
    return filter;
}

std::unique_ptr<vantrel::ResultsDatabase> ResultsCommand::OpenDatabase() const
{
    // --db wins over --workdir and is taken as it stands, not joined to the working directory.
    const std::filesystem::path path = m_db.empty() ? Utf8Path(m_workdir) / "results.db" : Utf8Path(m_db);
    std::error_code unknown;
    // Reading makes no database: Open would make an empty one.
    if (!std::filesystem::exists(path, unknown))
        Fail("No results database at " + Utf8Text(path) + ".");
    return Checked(vantrel::ResultsDatabase::Open(Utf8Text(path)));
}

std::vector<vantrel::StoredRun> ResultsCommand::FilteredRuns(vantrel::ResultsDatabase& db) const
{
    return Checked(db.Runs(Filter()));
}

void ResultsCommand::List() const
{
    const auto db = OpenDatabase();
    const std::vector<vantrel::StoredRun> runs = FilteredRuns(*db);
    if (runs.empty())
        std::cout << "No runs.\n";
    else
        std::cout << ResultsText::List(runs);
}

void ResultsCommand::Show() const
{
    const auto db = OpenDatabase();
    std::cout << ResultsText::Show(Checked(db->Run(m_run)));
}

void ResultsCommand::Export() const
{
    // The parse already refuses both flags together, so only the case of neither is left. It is
    // checked before the database is opened, so wrong usage is reported even where there is no
    // database.
    if (!m_csv && !m_json)
        RefuseUsage("results export", "give --csv or --json");
    const auto db = OpenDatabase();
    ResultsExport out(std::cout, m_csv ? ResultsExport::Format::Csv : ResultsExport::Format::Json);
    // One run's trials held at a time.
    for (const vantrel::StoredRun& listed : FilteredRuns(*db))
        out.Add(Checked(db->Run(listed.run.runId)).run);
    out.Finish();
}

void ResultsCommand::Yield() const
{
    // The loop finds a match, since the parse admits just the names in kGroupings and the default
    // is one of them; this first value merely keeps the variable initialised.
    vantrel::YieldBy by = vantrel::YieldBy::Station;
    for (const auto& [name, value] : kGroupings)
        if (m_by == name)
            by = value;
    const auto db = OpenDatabase();
    std::cout << ResultsText::Yield(Checked(db->Yield(by)), Upper(m_by));
}

// Picks the server in order of precedence: the option first, then Config.ini in --workdir, even
// when --db points to another directory. A missing entry and an empty one both count as not set.
std::string ResultsCommand::SyncServer() const
{
    if (!m_server.empty())
        return m_server;
    CINI ini;
    ini.SetPath((std::filesystem::path(m_workdir) / "Config.ini").string());
    const std::optional<std::string> stored = vantrel::StationConfig::Read(ini).resultsServer;
    if (!stored || stored->empty())
        RefuseUsage("results sync", "no results server: give --server, or set ResultsServer= in Config.ini");
    return *stored;
}

void ResultsCommand::Sync() const
{
    const std::string server = SyncServer();
    // Refusal returns a message when the server text is not acceptable; this comes before the
    // database is opened or a connection is tried.
    if (const auto refused = vantrel::ResultsServer::Refusal(server))
        RefuseUsage("results sync", *refused);
    // Opened before connecting, so that a failed connection can still report how many runs wait.
    const auto db = OpenDatabase();
    auto connected = vantrel::ResultsServer::Connect(server);
    if (!connected) {
        // This count can fail too; the message then says "some" and still gives the connection's
        // error.
        const DatabaseResult<int> waiting = db->UnsentCount();
        Fail((waiting ? std::to_string(*waiting.value) : std::string("some")) + " runs still waiting: " +
             connected.error);
    }
    const vantrel::OutboxDelivery::Outcome outcome =
        vantrel::OutboxDelivery::SendWaiting(*db, **connected.value);
    // The messages below name the server by what Shown returns, not by the connection text, which
    // in libpq's forms can carry a password.
    const std::string shown = vantrel::ResultsServer::Shown(server);
    // No value means that the number still waiting is unknown, which must not pass for 0: the
    // command fails although some runs may have been sent.
    if (!outcome.waiting)
        Fail("sent " + std::to_string(outcome.sent) + " runs to " + shown + "; " + outcome.problem.value_or(""));
    if (*outcome.waiting > 0)
        Fail("sent " + std::to_string(outcome.sent) + " runs to " + shown + "; " + std::to_string(*outcome.waiting) +
             " still waiting" + (outcome.problem ? ": " + *outcome.problem : std::string()));
    // Reached just when the count is known and is 0, which is what exit status 0 promises.
    std::cout << "results: sent " << outcome.sent << " runs to " << shown << "; none waiting\n";
}

} // namespace vantrel
