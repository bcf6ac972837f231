#include "sim/SentenceCorrupter.h"

#include <cstdio>

namespace vantrel::sim {

std::string SentenceCorrupter::Apply(std::string sentence, std::mt19937_64& rng) const
{
    if (m_fraction <= 0 || std::uniform_real_distribution<double>(0, 1)(rng) >= m_fraction)
        return sentence;
    const std::size_t star = sentence.rfind('*');
    if (star == std::string::npos || star + 3 > sentence.size())
        return sentence;
    const unsigned good = static_cast<unsigned>(std::stoul(sentence.substr(star + 1, 2), nullptr, 16));
    char bad[3];
    std::snprintf(bad, sizeof bad, "%02X", (good ^ 0x5Au) & 0xFFu);
    sentence.replace(star + 1, 2, bad);
    if (std::bernoulli_distribution(0.5)(rng)) {
        const auto at = std::uniform_int_distribution<std::size_t>(1, star - 1)(rng);
        sentence[at] = '\0';
    }
    return sentence;
}

} // namespace vantrel::sim
