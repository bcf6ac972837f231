#pragma once
// Which GGA fix qualities count as a fix. The quality field runs 0..8:
// 0 none, 1 GPS, 2 DGPS, 3 PPS, 4 RTK fixed, 5 RTK float, 6 dead
// reckoning, 7 manual input, 8 simulation.
#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

class FixQualities {
public:
    static constexpr int kHighest = 8;

    // 1 and 2: what the station's own module models report as a fix.
    static FixQualities Standard();
    // 1 to 5: a module of another make may be an RTK receiver.
    static FixQualities UpToRtk();
    // "1,2,4" (digits 0..8 apart by commas, spaces allowed, in any order);
    // none for anything else or an empty set.
    static std::optional<FixQualities> Parse(std::string_view text);

    bool Counts(int quality) const { return quality >= 0 && quality <= kHighest && m_set.test(static_cast<std::size_t>(quality)); }
    // The qualities in ascending order, as Parse reads them: "1,2".
    std::string Text() const;
    // The set as bits (bit q: quality q counts), for an atomic to hold.
    unsigned long Bits() const { return m_set.to_ulong(); }
    static FixQualities OfBits(unsigned long bits);

    bool operator==(const FixQualities&) const = default;

private:
    static FixQualities Range(int first, int last);

    std::bitset<kHighest + 1> m_set;
};

} // namespace vantrel
