#pragma once

#include <memory>
#include <string>

#include "sim/GpsEngine.h"
#include "sim/RunnerConfig.h"
#include "sim/RunnerLine.h"
#include "sim/SimOptions.h"
#include "sim/StopSignal.h"
#include "sim/TruthLog.h"

namespace vantrel::sim {

// Stands in for the external runner of the BMC4750/4751 modules (Bat/gps50,
// Bat/gps51): started with its configuration file and a mode word, it opens
// the port named by acNmeaPort and behaves as the chip behind it. It sends
// GGA, GSA, GSV and RMC epochs, and "$PGLOR,FIX,<seconds>" with the chip's own
// TTFF once it has a fix. "Warm_Starts", "Cold_Starts" and "Hot_Starts" start
// the chip that way; any other mode word is normal operation, which resumes
// tracking like a hot start.
class RunnerStandIn {
public:
    // Throws std::runtime_error with a message for the operator when the
    // configuration, one of its keys or the NMEA port is missing.
    explicit RunnerStandIn(const RunnerOptions& options);
    RunnerStandIn(const RunnerStandIn&) = delete;
    RunnerStandIn& operator=(const RunnerStandIn&) = delete;

    // Serves until the stop signal (0) or until the port goes away (1).
    int Run(const StopSignal& stop);

    static StartKind KindOfMode(const std::string& mode);

private:
    static EngineConfig EngineFrom(const RunnerConfig& config);

    RunnerOptions m_options;
    RunnerConfig m_config;
    std::unique_ptr<TruthLog> m_truth;
    std::unique_ptr<GpsEngine> m_engine;
    std::unique_ptr<RunnerLine> m_line;
};

} // namespace vantrel::sim
