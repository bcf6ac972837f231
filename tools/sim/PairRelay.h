#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/MapRegistration.h"
#include "sim/PortLink.h"
#include "sim/PortListing.h"
#include "sim/PtyPort.h"
#include "sim/SimOptions.h"
#include "sim/StopSignal.h"

namespace vantrel::sim {

// Virtual null-modem pairs in place of the com0com driver: pair k is two
// pseudo-terminals whose bytes are relayed both ways. End a ("pair<k>.a",
// link nullmodem<k>-a) is registered as \Device\com0com1<k>, which the
// station lists as a PAIR port (the runner writes there); end b ("pair<k>.b",
// link nullmodem<k>-b) as \Device\com0com2<k>, which it lists as a GPS port.
// Nothing is lost: when one end is not read, the relay stops reading the
// other, and the writer's own queue fills as on a line with flow control.
class PairRelay {
public:
    explicit PairRelay(const PairOptions& options);

    const PortListing& Listing() const { return m_listing; }
    int Run(const StopSignal& stop);

    static constexpr std::size_t kHighWater = 16 * 1024;

private:
    struct Pair {
        std::unique_ptr<PtyPort> a;
        std::unique_ptr<PtyPort> b;
    };

    void AddEnd(const std::string& role, const std::string& link, const PtyPort& port);

    PairOptions m_options;
    std::vector<Pair> m_pairs;
    std::vector<std::unique_ptr<PortLink>> m_links;
    std::unique_ptr<MapRegistration> m_registration;
    PortListing m_listing;
};

} // namespace vantrel::sim
