#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>

namespace vantrel::sim {

// What really happened in the simulated module, one JSON object per line, so
// that the station's TTFF measurement can be checked against it. Every line
// has "t", the monotonic clock (CLOCK_MONOTONIC, the same in every process)
// in seconds, and "event":
//   restart  a start was received or began: "id", "kind" (hot/warm/cold),
//            "source" (PSRF101 or the maker's restart command, e.g.
//            PMTK103, PAIR006, UBX-CFG-RST, PSTMCOLD; AT+CGPSRST, power-on,
//            runner), "ttff" drawn in
//            module seconds, "ttff_real" the same in real seconds
//   nofix    the first epoch without a fix after restart "id" was written
//   fix      the first epoch with a fix after restart "id" was written, with
//            "interval" = its time minus that of the nofix line of "id"
//   power    "state" off: the GPS part was switched off
//   epoch    an epoch of simulated output was written: "utc" (hh:mm:ss.ss,
//            the time its sentences carry), "fixed", "lat_deg", "lon_deg" and
//            "alt_m" (the true position, before the sentences round it),
//            "speed_kmh", "in_view", "used" and "avg_cn0_dbhz" (of the used
//            satellites; null without one)
// Each line goes out in one write on a file opened for appending, so the
// runner stand-in's successive processes can share one file.
class TruthLog {
public:
    using Clock = std::chrono::steady_clock;

    // Throws std::system_error when the file cannot be opened.
    TruthLog(const std::string& path, bool append);
    ~TruthLog();
    TruthLog(const TruthLog&) = delete;
    TruthLog& operator=(const TruthLog&) = delete;

    void Write(Clock::time_point when, const std::string& event, nlohmann::ordered_json fields);

    static double Seconds(Clock::time_point when);

private:
    int m_fd;
};

} // namespace vantrel::sim
