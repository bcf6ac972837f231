#pragma once

namespace vantrel {

// One-sided lower confidence bound of a success probability from k
// successes in n independent trials: the Clopper-Pearson (exact) bound, the
// p at which k or more successes have probability 1 - confidence. It never
// claims more than the data give, whatever n is.
class BinomialBound {
public:
    // 0 when k is 0; (1 - confidence)^(1/n) when k is n. Requires
    // 0 <= k <= n, n > 0 and 0 < confidence < 1.
    static double ClopperPearsonLower(int successes, int trials, double confidence);
    // P(X >= k) for X binomial with n trials and success probability p.
    static double UpperTail(int successes, int trials, double p);
    // The fewest trials, all successful, whose bound reaches the rate; 0 when
    // no number does (a rate of 1).
    static int TrialsNeeded(double rate, double confidence);
};

} // namespace vantrel
