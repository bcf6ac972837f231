#pragma once
// A snapshot made by hand for the fleet's views: one station of each
// presence, texts that a terminal or a browser would act on, and two
// firmwares, one without a passed trial.
#include "fleet/FleetSnapshot.h"

namespace vantrel::fleet_test {

inline FleetSnapshot SampleFleet()
{
    FleetSnapshot snapshot;
    snapshot.takenAt = "2026-01-04 14:53:07 UTC";
    snapshot.day = "2026-01-04";
    snapshot.offlineAfterSeconds = 180;

    StationStatus online;
    online.station = "bench-1";
    online.presence = StationStatus::Presence::Online;
    online.expected = true;
    online.heartbeatAgeSeconds = 20;
    online.state = "testing";
    online.serial = "SN23-0412";
    online.runsToday = 4;
    online.passedToday = 3;
    online.modulesToday = 3;
    online.firstPassToday = 2;
    online.lastFailureReason = "TTFF p95 48.2 s > 45.0 s";

    StationStatus offline;
    offline.station = "bench-2<b>";
    offline.presence = StationStatus::Presence::Offline;
    offline.heartbeatAgeSeconds = 725;
    offline.state = "idle";
    offline.lastFailureReason = "<script>alert('x')</script> & \"q\"\x1b[2J";

    StationStatus silent;
    silent.station = "bench-3";
    silent.presence = StationStatus::Presence::Offline;

    StationStatus missing;
    missing.station = "bench-4";
    missing.presence = StationStatus::Presence::NeverSeen;
    missing.expected = true;

    snapshot.stations = {online, offline, silent, missing};
    snapshot.firmwares = {{"FW2.0", 5, 23.5, 27.9}, {"", 1, std::nullopt, std::nullopt}};
    return snapshot;
}

} // namespace vantrel::fleet_test
