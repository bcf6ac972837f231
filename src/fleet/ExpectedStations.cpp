/*
 * Turns a text of station names into a list and lays that list over a snapshot read from the
 * server. Read loads the file and leaves the splitting to Parse. MarkIn needs a snapshot whose
 * stations are already filled, since a name it does not find there is added as never seen.
 */
#include "fleet/ExpectedStations.h"

#include "platform/FileInput.h"

#include <algorithm>
#include <set>
#include <sstream>
#include <stdexcept>

namespace vantrel {

namespace {

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

std::vector<std::string> ExpectedStations::Read(const std::string& path)
{
    FileInput in(path);
    // One byte more than the limit is asked for, so an oversized file shows itself without being
    // read to its end: 1048576 bytes pass, 1048577 are refused.
    std::string text(kMaxBytes + 1, '\0');
    in.Stream().read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.Stream().gcount()));
    if (text.size() > kMaxBytes)
        throw std::runtime_error(path + ": larger than " + std::to_string(kMaxBytes / 1024) +
                                 " KiB: not a list of stations");
    return Parse(text);
}

std::vector<std::string> ExpectedStations::Parse(const std::string& text)
{
    std::vector<std::string> names;
    std::set<std::string> seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Without a '#', find returns npos and substr keeps the whole line; "B1 # spare" gives
        // "B1".
        std::string name = Trimmed(line.substr(0, line.find('#')));
        if (!name.empty() && seen.insert(name).second)
            names.push_back(std::move(name));
    }
    return names;
}

void ExpectedStations::MarkIn(FleetSnapshot& snapshot, const std::vector<std::string>& expected)
{
    for (const std::string& name : expected) {
        const auto known = std::find_if(snapshot.stations.begin(), snapshot.stations.end(),
                                        [&](const StationStatus& s) { return s.station == name; });
        if (known != snapshot.stations.end()) {
            known->expected = true;
            continue;
        }
        StationStatus missing;
        missing.station = name;
        missing.presence = StationStatus::Presence::NeverSeen;
        missing.expected = true;
        snapshot.stations.push_back(std::move(missing));
    }
    // Added names sit at the end until this sort, whose byte order matches the COLLATE "C" of
    // FleetReader's query.
    std::stable_sort(snapshot.stations.begin(), snapshot.stations.end(),
                     [](const StationStatus& a, const StationStatus& b) { return a.station < b.station; });
}

} // namespace vantrel
