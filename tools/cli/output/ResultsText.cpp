/*
 * Renders stored runs and yield groups as terminal text. List and Yield each fill one table, while
 * Show joins a block of named fields with a table of limits and a table of trials. The helpers in
 * the unnamed namespace turn single values into cells, escaping stored texts and putting a dash
 * for what is not known. PlanOf and OutcomeOf serve both List and Show, so a run's plan and
 * outcome read the same in both.
 */
#include "ResultsText.h"

#include "TextTable.h"

#include "records/EscapedText.h"
#include "stats/NumberText.h"

#include <optional>
#include <utility>

namespace vantrel {

namespace {

using vantrel::EscapedText;

// How much of a run's id List prints; Show prints all of it.
constexpr std::size_t kShortIdLength = 8;
// Where a run's field values start in `show`: past the longest name.
constexpr std::size_t kValueColumn = 17;

std::string Shown(const std::string& text)
{
    return text.empty() ? "-" : EscapedText(text);
}

// A known 0 prints as a figure; only an unset value becomes a dash. Count does the same for whole
// numbers.
std::string Number(const std::optional<double>& value, int decimals)
{
    return value ? NumberText::Fixed(*value, decimals) : "-";
}

std::string Count(const std::optional<int>& value)
{
    return value ? std::to_string(*value) : "-";
}

std::string PlanOf(const vantrel::TestRun& run)
{
    // The space is added only with a version, so a plan "cold" reads "cold" alone and "cold 3"
    // with version "3". With neither name nor version, Shown gives the dash.
    return Shown(run.planVersion.empty() ? run.planName : run.planName + " " + run.planVersion);
}

std::string Joined(const std::vector<std::string>& texts)
{
    std::string joined;
    // Each text is escaped before it is joined. The separator depends on what has been joined so
    // far, so empty texts at the start leave no stray comma, and a list of only empty texts prints
    // as a dash.
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : ", ") + EscapedText(text);
    return joined.empty() ? "-" : joined;
}

std::string PositionOf(const std::optional<GeoPosition>& fix)
{
    if (!fix)
        return "-";
    // Seven decimals of a degree are about 1 cm of latitude. The altitude is a third part that is
    // present only when known, so a position has either one comma or two.
    return NumberText::Fixed(fix->latitude, 7) + "," + NumberText::Fixed(fix->longitude, 7) +
           (fix->altitude ? "," + NumberText::Fixed(*fix->altitude, 1) : "");
}

// "G 9/11 R 5/6": used and in view by system.
std::string SystemsOf(const std::vector<SystemCount>& systems)
{
    std::string text;
    // The system's letter is stored data like any other text, so it is escaped as well.
    for (const SystemCount& s : systems)
        text += (text.empty() ? "" : " ") + EscapedText(std::string(1, s.system)) + " " + std::to_string(s.used) +
                "/" + std::to_string(s.inView);
    return text.empty() ? "-" : text;
}

// The unit comes from the stored limit and is escaped; a limit without a unit leaves no trailing
// space.
std::string WithUnit(double value, const std::string& unit)
{
    return NumberText::Shortest(value) + (unit.empty() ? "" : " " + EscapedText(unit));
}

} // namespace

std::string ResultsText::OutcomeOf(const vantrel::TestRun& run)
{
    // An unfinished run has no outcome to read, so this test must come before the value is used;
    // its marginal flag is then not shown.
    if (!run.outcome)
        return "UNFINISHED";
    return std::string(vantrel::OutcomeText(*run.outcome)) + (run.marginal ? " MARGINAL" : "");
}

std::string ResultsText::List(const std::vector<vantrel::StoredRun>& runs)
{
    TextTable table({"STARTED", "RUN", "SERIAL", "STATION", "MODEL", "FIRMWARE", "PLAN", "TRIALS", "OUTCOME"});
    for (const vantrel::StoredRun& stored : runs) {
        const vantrel::TestRun& run = stored.run;
        // The id is cut before it is escaped, so the limit counts stored characters and cannot
        // split an escape sequence; an id shorter than the limit is kept whole. The number of
        // trials is the stored count, not the size of run.trials.
        table.Add({Shown(run.startedAt), Shown(run.runId.substr(0, kShortIdLength)), Shown(run.serial),
                   Shown(run.station), Shown(run.model), Shown(run.firmware), PlanOf(run),
                   std::to_string(stored.trialCount), OutcomeOf(run)});
    }
    return table.Text();
}

std::string ResultsText::Show(const vantrel::StoredRun& stored)
{
    return Fields(stored.run) + "\nLimits:\n" + Limits(stored.run.limits) + "\nTrials:\n" + Trials(stored.run.trials);
}

std::string ResultsText::Fields(const vantrel::TestRun& run)
{
    // The order here is the order printed, and each value is already escaped or a dash by the time
    // it enters the list.
    const std::vector<std::pair<const char*, std::string>> fields = {
        {"Run", Shown(run.runId)},
        {"Serial", Shown(run.serial)},
        {"Station", Shown(run.station)},
        {"Operator", Shown(run.operatorName)},
        {"Model", Shown(run.model)},
        {"Firmware", Shown(run.firmware)},
        {"Module id", Shown(run.moduleId)},
        {"Ports", Joined(run.ports)},
        {"Start type", Shown(run.startType)},
        {"Talkers", Shown(run.talkers)},
        {"Plan", PlanOf(run)},
        {"Started", Shown(run.startedAt)},
        {"Ended", Shown(run.endedAt)},
        {"Outcome", OutcomeOf(run)},
        {"Reason", Shown(run.reason)},
        {"Capture", Shown(run.capturePath)},
        {"Capture SHA-256", Shown(run.captureSha256)},
    };
    std::string text;
    // The padding shrinks as the name grows: "Run" gets 14 spaces and "Capture SHA-256", the
    // longest at 15 characters, gets 2, so both values start 18 characters in. A name longer than
    // kValueColumn would make the unsigned subtraction wrap round and the string's constructor
    // throw.
    for (const auto& [name, value] : fields)
        text += std::string(name) + ":" + std::string(kValueColumn - std::string(name).size(), ' ') + value + '\n';
    return text;
}

std::string ResultsText::BoundOf(const vantrel::Limit& limit)
{
    using Compare = vantrel::Limit::Compare;
    std::string bound;
    // A bound is printed only if the side its comparison needs is set; otherwise it is a dash. A
    // range names its unit once, at the end: 1 and 5 with unit "dB" give "1 to 5 dB".
    if (limit.compare == Compare::AtMost && limit.high)
        bound = "<= " + WithUnit(*limit.high, limit.unit);
    else if (limit.compare == Compare::AtLeast && limit.low)
        bound = ">= " + WithUnit(*limit.low, limit.unit);
    else if (limit.compare == Compare::Within && limit.low && limit.high)
        bound = NumberText::Shortest(*limit.low) + " to " + WithUnit(*limit.high, limit.unit);
    else
        bound = "-";
    // The marginal width is added only when above 0: a high bound of 35 with a marginal of 3, in
    // "s", reads "<= 35 s (marginal 3 s)".
    return limit.marginal > 0 ? bound + " (marginal " + WithUnit(limit.marginal, limit.unit) + ")" : bound;
}

std::string ResultsText::Limits(const std::vector<vantrel::LimitResult>& limits)
{
    if (limits.empty())
        return "none\n";
    TextTable table({"LIMIT", "MEASUREMENT", "MEASURED", "BOUND", "RESULT"});
    for (const vantrel::LimitResult& result : limits) {
        const vantrel::Limit& limit = result.limit;
        // A failure is tested first, so a limit that is both failed and marginal reads "FAIL".
        const std::string verdict = !result.passed ? "FAIL" : result.marginal ? "MARGINAL" : "PASS";
        table.Add({Shown(limit.name), Shown(limit.measurement),
                   result.measured ? WithUnit(*result.measured, limit.unit) : "-", BoundOf(limit), verdict});
    }
    return table.Text();
}

std::string ResultsText::Trials(const std::vector<TrialRecord>& trials)
{
    if (trials.empty())
        return "none\n";
    TextTable table({"#", "ENDED", "START TYPE", "RESULT", "TTFF S", "CHIP S", "WIRE MS", "NO FIX MS", "C/N0",
                     "USED", "SYSTEMS", "FIRST FIX", "EPOCHS", "CHECKSUM ERRORS"});
    // A trial that did not pass is shown as "timeout". The number of used satellites is not
    // optional, so it prints as a figure even where the cells beside it hold dashes.
    for (const TrialRecord& t : trials)
        table.Add({std::to_string(t.trial), Shown(t.timeOfDay), Shown(t.startType), t.passed ? "pass" : "timeout",
                   Number(t.ttff, 1), Number(t.chipTtff, 1), Number(t.wireTtffMs, 1), Number(t.noFixMs, 1),
                   Number(t.averageCn0, 1), std::to_string(t.usedSatellites), SystemsOf(t.systems),
                   PositionOf(t.firstFix), Count(t.epochs), Count(t.checksumErrors)});
    return table.Text();
}

std::string ResultsText::Yield(const std::vector<vantrel::YieldGroup>& groups, const std::string& by)
{
    TextTable table({by, "RUNS", "PASSED", "UNFINISHED", "MODULES", "FIRST PASS", "FIRST-PASS YIELD", "TTFF P50 S",
                     "TTFF P95 S"});
    // A group without modules shows a dash, whatever its yield field holds. The yield is a
    // fraction: 0.917 prints as "91.7 %".
    for (const vantrel::YieldGroup& g : groups)
        table.Add({Shown(g.label), std::to_string(g.runs), std::to_string(g.passedRuns),
                   std::to_string(g.unfinishedRuns), std::to_string(g.modules), std::to_string(g.firstPassModules),
                   g.modules > 0 ? NumberText::Fixed(g.firstPassYield * 100, 1) + " %" : "-", Number(g.ttffP50, 1),
                   Number(g.ttffP95, 1)});
    return table.Text();
}

} // namespace vantrel
