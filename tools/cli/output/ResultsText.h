#pragma once
// What `vantrel-cli results list`, `show` and `yield` print: tables for a
// person. Every stored text is printed escaped (EscapedText), so that a
// control byte in a serial number cannot act on the terminal; a text not
// known prints as "-".
#include "records/ResultsDatabase.h"

#include <string>
#include <vector>

namespace vantrel {

class ResultsText {
public:
    // One run a line, as given (newest first): start, short id, serial,
    // station, model, firmware, plan, trials, outcome.
    static std::string List(const std::vector<vantrel::StoredRun>& runs);
    // The run's fields, its limits and its trials.
    static std::string Show(const vantrel::StoredRun& stored);
    // One group a line, `by` naming the first column.
    static std::string Yield(const std::vector<vantrel::YieldGroup>& groups, const std::string& by);

    // "PASS", "PASS MARGINAL", ..., "UNFINISHED".
    static std::string OutcomeOf(const vantrel::TestRun& run);

private:
    static std::string Fields(const vantrel::TestRun& run);
    static std::string Limits(const std::vector<vantrel::LimitResult>& limits);
    static std::string Trials(const std::vector<TrialRecord>& trials);
    static std::string BoundOf(const vantrel::Limit& limit);
};

} // namespace vantrel
