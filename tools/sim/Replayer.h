#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vantrel::sim {

// Plays a capture of a real receiver back, as gpsd's gpsfake does: the file's
// lines ('#' lines are comments) are grouped into epochs, a new epoch beginning
// where a GGA, RMC, GLL, ZDA or GNS sentence carries a time other than that of
// the epoch before, and the epochs go out one second apart divided by the
// speed. Lines are sent as they are in the file (NUL bytes, bad checksums and
// all), each ended with CR LF. The capture plays once, from when the reader
// of the GPS port opens it (or powers the module on).
class Replayer {
public:
    using Clock = std::chrono::steady_clock;

    // Throws std::runtime_error when the file cannot be read or holds no line.
    Replayer(const std::string& path, double speed);

    void Start(Clock::time_point now);
    bool Finished() const { return m_position >= m_epochs.size(); }
    Clock::time_point NextEpoch() const;
    std::string TakeEpoch();
    std::size_t EpochCount() const { return m_epochs.size(); }

    // The epochs of a capture's text, as this class plays them.
    static std::vector<std::string> SplitEpochs(const std::string& text);

private:
    std::vector<std::string> m_epochs;
    Clock::duration m_spacing;
    Clock::time_point m_start;
    std::size_t m_position = 0;
};

} // namespace vantrel::sim
