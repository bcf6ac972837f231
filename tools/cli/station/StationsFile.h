#pragma once
// The stations of a side-by-side test, one a line:
//
//   # model  ports and rates
//   RX10   gps=/dev/ttyUSB0 main=/dev/ttyUSB1
//   RX20   gps=ttyACM0 gps-baud=9600
//   RX30   gps=pts/7 main=pts/9 pair=pts/8 rf-type=2
//
// The model first (RX10, RX20, RX20MCU, RX30 or Other), then KEY=VALUE
// words: gps, main, pair (port names, as --gps, --main and --pair take
// them), gps-baud, main-baud and rf-type (numbers), talkers (gp or all) and
// restart (the protocol of the model Other: sirf, pmtk, pair, ubx or teseo,
// as --restart takes them) and serial (the module's serial number, as
// --serial takes it). Words are separated by
// blanks, so a port name cannot hold one. '#' starts a comment that runs to
// the end of the line; blank lines are skipped.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

struct StationEntry {
    int line = 0; // in the file, from 1
    std::string model;
    std::vector<std::pair<std::string, std::string>> settings; // key, value in file order

    // The value of a key; empty when not given.
    std::string Value(const std::string& key) const;
    // The station options of vantrel-cli that choose this module and its ports.
    std::vector<std::string> Arguments() const;
};

class StationsFile {
public:
    // Throws std::runtime_error naming the line of the first mistake, or
    // when the text lists no station.
    static std::vector<StationEntry> Parse(const std::string& text);
    // Throws std::runtime_error with the reason: not a regular file, larger
    // than kMaxBytes, or no station in it.
    static std::vector<StationEntry> Read(const std::string& path);
    static constexpr std::size_t kMaxBytes = 1024 * 1024;
};

} // namespace vantrel
