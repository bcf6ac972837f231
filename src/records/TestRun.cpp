/*
 * Turns run outcomes into text and back through one table, so the two directions cannot disagree.
 */
#include "records/TestRun.h"

#include <array>
#include <utility>

namespace vantrel {

namespace {

constexpr std::array<std::pair<RunOutcome, const char*>, 4> kOutcomes = {{
    {RunOutcome::Pass, "PASS"},
    {RunOutcome::Fail, "FAIL"},
    {RunOutcome::Error, "ERROR"},
    {RunOutcome::Aborted, "ABORTED"},
}};

} // namespace

const char* OutcomeText(RunOutcome outcome)
{
    for (const auto& [value, text] : kOutcomes)
        if (value == outcome)
            return text;
    // Reached only by a value outside the enum, which must not read as a pass.
    return "ERROR";
}

std::optional<RunOutcome> OutcomeOfText(const std::string& text)
{
    // Case counts: "pass" gives none.
    for (const auto& [value, name] : kOutcomes)
        if (name == text)
            return value;
    return std::nullopt;
}

} // namespace vantrel
