#pragma once

#include <optional>
#include <random>
#include <string_view>

namespace vantrel::sim {

enum class StartKind { Hot, Warm, Cold };

std::string_view StartKindName(StartKind kind);

// Bounds of a time to first fix, in seconds of the module's own clock.
struct TtffRange {
    double min = 0;
    double max = 0;
};

// Draws the time to first fix of a start, uniformly within the range of its
// kind. Defaults: hot 1-2 s, warm 25-32 s, cold 30-40 s.
class TtffModel {
public:
    TtffModel() = default;
    TtffModel(TtffRange hot, TtffRange warm, TtffRange cold);

    double Draw(StartKind kind, std::mt19937_64& rng) const;
    const TtffRange& Range(StartKind kind) const;

    // "A-B" gives A..B, "A" gives the fixed value A; seconds, not negative,
    // A not above B. Anything else gives nothing.
    static std::optional<TtffRange> ParseRange(std::string_view text);

private:
    TtffRange m_hot{1, 2};
    TtffRange m_warm{25, 32};
    TtffRange m_cold{30, 40};
};

} // namespace vantrel::sim
