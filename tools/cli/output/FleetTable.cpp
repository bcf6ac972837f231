/*
 * Lays a fleet snapshot out as terminal text: a heading line, the table of stations, then the
 * table of firmwares. Each table is filled row by row and rendered by TextTable. The wording and
 * figures come from FleetText, which leaves stored texts raw, so the escaping is done here as each
 * cell is built.
 */
#include "FleetTable.h"

#include "FleetText.h"
#include "TextTable.h"

#include "records/EscapedText.h"

namespace vantrel {

namespace {

// The dash keeps a cell from being blank when nothing is stored.
std::string Shown(const std::string& text)
{
    return text.empty() ? "-" : EscapedText(text);
}

} // namespace

std::string FleetTable::Text(const FleetSnapshot& snapshot)
{
    return "Fleet at " + snapshot.takenAt + ", today " + snapshot.day + " (UTC): " + FleetText::Counts(snapshot) +
           "; " + FleetText::Threshold(snapshot) + "\n" + Stations(snapshot) + "\nTTFF of passed trials by firmware:\n" +
           Firmwares(snapshot);
}

std::string FleetTable::Stations(const FleetSnapshot& snapshot)
{
    // A sentence stands in for a table that would have only its header row.
    if (snapshot.stations.empty())
        return "No stations.\n";
    TextTable table({"STATION", "STATUS", "STATE", "MODULE", "RUNS TODAY", "PASSED", "FIRST-PASS YIELD",
                     "LAST FAILURE"});
    for (const StationStatus& s : snapshot.stations)
        table.Add({Shown(s.station), FleetText::Status(s), Shown(s.state), Shown(s.serial), std::to_string(s.runsToday),
                   std::to_string(s.passedToday), FleetText::Yield(s), Shown(s.lastFailureReason)});
    return table.Text();
}

std::string FleetTable::Firmwares(const FleetSnapshot& snapshot)
{
    if (snapshot.firmwares.empty())
        return "No runs.\n";
    TextTable table({"FIRMWARE", "RUNS", "TTFF P50", "TTFF P95"});
    // An empty name has already become "(not told)", so no dash is needed here, but a stored name
    // comes back raw and still has to be escaped.
    for (const FirmwareTtff& f : snapshot.firmwares)
        table.Add({EscapedText(FleetText::Firmware(f)), std::to_string(f.runs), FleetText::Seconds(f.p50),
                   FleetText::Seconds(f.p95)});
    return table.Text();
}

} // namespace vantrel
