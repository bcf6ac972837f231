#include "stats/BinomialBound.h"

#include <cmath>
#include <stdexcept>

namespace vantrel {

double BinomialBound::UpperTail(int k, int n, double p)
{
    if (k <= 0)
        return 1.0;
    if (p <= 0)
        return 0.0;
    if (p >= 1)
        return 1.0;
    // Terms in log space: C(n, i) overflows a double long before n gets large.
    double sum = 0;
    for (int i = k; i <= n; ++i) {
        const double logTerm = std::lgamma(n + 1.0) - std::lgamma(i + 1.0) - std::lgamma(n - i + 1.0) +
                               i * std::log(p) + (n - i) * std::log1p(-p);
        sum += std::exp(logTerm);
    }
    return std::min(sum, 1.0);
}

double BinomialBound::ClopperPearsonLower(int k, int n, double confidence)
{
    if (n <= 0 || k < 0 || k > n || !(confidence > 0 && confidence < 1))
        throw std::invalid_argument("binomial bound needs 0 <= k <= n, n > 0, 0 < confidence < 1");
    if (k == 0)
        return 0.0;
    if (k == n)
        return std::pow(1 - confidence, 1.0 / n);
    // The tail grows with p: bisect for the p where it reaches 1 - confidence.
    const double alpha = 1 - confidence;
    double low = 0;
    double high = 1;
    for (int step = 0; step < 100; ++step) {
        const double middle = (low + high) / 2;
        if (UpperTail(k, n, middle) < alpha)
            low = middle;
        else
            high = middle;
    }
    return low;
}

int BinomialBound::TrialsNeeded(double rate, double confidence)
{
    if (rate <= 0)
        return 1;
    if (rate >= 1)
        return 0;
    return static_cast<int>(std::ceil(std::log(1 - confidence) / std::log(rate) - 1e-9));
}

} // namespace vantrel
