#include "sim/TtffModel.h"

#include <charconv>
#include <string>

namespace vantrel::sim {

namespace {

std::optional<double> ParseSeconds(std::string_view text)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty() || !(value >= 0))
        return std::nullopt;
    return value;
}

} // namespace

std::string_view StartKindName(StartKind kind)
{
    switch (kind) {
    case StartKind::Hot: return "hot";
    case StartKind::Warm: return "warm";
    case StartKind::Cold: return "cold";
    }
    return "unknown";
}

TtffModel::TtffModel(TtffRange hot, TtffRange warm, TtffRange cold)
    : m_hot(hot), m_warm(warm), m_cold(cold)
{
}

const TtffRange& TtffModel::Range(StartKind kind) const
{
    switch (kind) {
    case StartKind::Hot: return m_hot;
    case StartKind::Warm: return m_warm;
    case StartKind::Cold: break;
    }
    return m_cold;
}

double TtffModel::Draw(StartKind kind, std::mt19937_64& rng) const
{
    const TtffRange& range = Range(kind);
    if (range.max <= range.min)
        return range.min;
    return std::uniform_real_distribution<double>(range.min, range.max)(rng);
}

std::optional<TtffRange> TtffModel::ParseRange(std::string_view text)
{
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) {
        const auto value = ParseSeconds(text);
        if (!value)
            return std::nullopt;
        return TtffRange{*value, *value};
    }
    const auto low = ParseSeconds(text.substr(0, dash));
    const auto high = ParseSeconds(text.substr(dash + 1));
    if (!low || !high || *low > *high)
        return std::nullopt;
    return TtffRange{*low, *high};
}

} // namespace vantrel::sim
