#pragma once
// The epochs of the station's receiver, as the reading loop changes it.
//
// An epoch is one UTC time that the receiver shows (whole seconds, so a
// module sending ten epochs a second gives one a second). An epoch is
// complete when the receiver first shows another time: the next epoch has
// begun. Its values are the receiver's state after the last piece of text
// handled while it still showed that time, so every sentence of the epoch
// has been handled, whatever order the module sends them in and however the
// reads cut them. Epochs are given one epoch late, and the one under way
// when the monitor ends is not given.
#include "ReceiverEpoch.h"
#include "station/Station.h"
#include "station/StationListener.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace vantrel {

class EpochMonitor : private vantrel::StationListener {
public:
    // Watches the station's receiver from now on (the time of the epochs
    // counts from here). Call it while no run is on; the monitor must
    // outlive the station's run.
    void Attach(vantrel::Station& station);
    // The epochs completed since the last call, in order; from any thread.
    std::vector<ReceiverEpoch> TakeEpochs();

private:
    using Clock = std::chrono::steady_clock;
    // On the station's worker, after each piece it handled.
    void OnReceiver(const ReceiverState& state, unsigned updated) override;

    Clock::time_point m_start;
    std::optional<ReceiverEpoch> m_current; // worker only
    std::mutex m_mutex;
    std::vector<ReceiverEpoch> m_completed;
};

} // namespace vantrel
