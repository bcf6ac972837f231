#pragma once

#include <random>
#include <string>

namespace vantrel::sim {

// The --garbage fault: spoils a fraction of the sentences the way a noisy line
// does. A spoiled sentence always gets a wrong checksum, and every other one
// also a NUL byte somewhere inside.
class SentenceCorrupter {
public:
    explicit SentenceCorrupter(double fraction) : m_fraction(fraction) {}

    // Returns the sentence, spoiled or not.
    std::string Apply(std::string sentence, std::mt19937_64& rng) const;

private:
    double m_fraction;
};

} // namespace vantrel::sim
