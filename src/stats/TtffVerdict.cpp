#include "stats/TtffVerdict.h"

#include "stats/BinomialBound.h"
#include "stats/NumberText.h"

namespace vantrel {

TtffVerdict TtffVerdict::Evaluate(int trials, int within, const VerdictCriteria& criteria)
{
    TtffVerdict verdict;
    verdict.criteria = criteria;
    verdict.trials = trials;
    verdict.within = within;
    verdict.trialsNeeded = BinomialBound::TrialsNeeded(criteria.passRate, criteria.confidence);
    if (verdict.trials > 0)
        verdict.lowerBound = BinomialBound::ClopperPearsonLower(verdict.within, verdict.trials, criteria.confidence);
    verdict.passed = verdict.trials > 0 && verdict.lowerBound >= criteria.passRate;
    return verdict;
}

std::string TtffVerdict::Line() const
{
    const std::string rate = NumberText::Fixed(criteria.passRate * 100, 1) + "%";
    std::string line = (passed ? "PASS: " : "FAIL: ") + std::to_string(within) + " of " + std::to_string(trials) +
                       " trials fixed within " + NumberText::Shortest(criteria.passTtff) + " s; at " +
                       NumberText::Fixed(criteria.confidence * 100, 1) + "% confidence at least " +
                       NumberText::Fixed(lowerBound * 100, 1) + "% do (one-sided Clopper-Pearson bound), " +
                       (passed ? "reaching " : "short of ") + rate + " required";
    if (!passed && trialsNeeded > 0 && trials < trialsNeeded)
        line += "; even without a miss " + std::to_string(trialsNeeded) + " trials are needed";
    return line;
}

} // namespace vantrel
