#pragma once
// Pass or fail of a TTFF test: is the share of trials that fix within the
// limit at least the required rate, at the given confidence? The observed
// share is not enough (3 of 3 says little); the verdict takes the one-sided
// Clopper-Pearson lower bound of the share and passes only when that bound
// reaches the rate. A timeout is a trial that missed.
#include <string>

namespace vantrel {

struct VerdictCriteria {
    double passTtff = 0;      // seconds
    double passRate = 0.95;   // required share, 0..1
    double confidence = 0.95; // 0..1
};

struct TtffVerdict {
    VerdictCriteria criteria;
    int trials = 0;
    int within = 0;        // passed trials with TTFF <= passTtff
    double lowerBound = 0; // Clopper-Pearson, one-sided
    int trialsNeeded = 0;  // fewest trials, none missing, that could pass
    bool passed = false;

    // `within` of `trials` trials fixed within the criteria's TTFF.
    static TtffVerdict Evaluate(int trials, int within, const VerdictCriteria& criteria);
    // "PASS: ..." or "FAIL: ...", one line, no line end.
    std::string Line() const;
};

} // namespace vantrel
