#pragma once
// Fills a FleetSnapshot from the results server: one read-only transaction
// (repeatable read, so the stations, their day and the firmware figures are
// of one moment), through SELECT alone on the server's tables and views
// (vantrel.stations, vantrel.runs, vantrel.yield_by_firmware): what the
// report role may do. The server's clock judges the heartbeats and the day
// (UTC, as its yield views count days).
#include "fleet/FleetServer.h"
#include "fleet/FleetSnapshot.h"

#include <cstddef>

namespace vantrel {

class FleetReader {
public:
    // A station whose last heartbeat is older than `offlineAfterSeconds`
    // (or that never sent one) is offline.
    static DatabaseResult<FleetSnapshot> Read(FleetServer& server, double offlineAfterSeconds);

private:
    static void ReadClock(FleetServer& server, FleetSnapshot& snapshot);
    static void ReadStations(FleetServer& server, FleetSnapshot& snapshot);
    static void ReadFirmwares(FleetServer& server, FleetSnapshot& snapshot);
    // The answer's rows, each of `columns` values; throws
    // std::runtime_error with the server's reason.
    static QueryRows Rows(FleetServer& server, const char* sql, std::size_t columns);
};

} // namespace vantrel
