#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <poll.h>

#include "sim/AtDialogue.h"
#include "sim/CommandReader.h"
#include "sim/GpsEngine.h"
#include "sim/LineBuffer.h"
#include "sim/MakerDialogue.h"
#include "sim/MapRegistration.h"
#include "sim/PortLink.h"
#include "sim/PortListing.h"
#include "sim/PtyPort.h"
#include "sim/Replayer.h"
#include "sim/SentLog.h"
#include "sim/SimOptions.h"
#include "sim/StopSignal.h"
#include "sim/TruthLog.h"

namespace vantrel::sim {

// A simulated GPS module behind pseudo-terminals: the GPS port (NMEA out, the
// restarts and identity queries of its maker's protocol and an ignored "AT"
// in) for every model, and the Main
// port (AT commands) for RX10, RX20MCU and Other. The GPS part of RX10 and
// RX20MCU is off until its power-on command; RX20 and Other start at once.
//
// Making the object creates the ports, their links and device-map entries;
// Run() serves them on the calling thread until the stop signal, the duration
// or (after --drop-after) for ever; the object's end removes it all again.
class SimModule {
public:
    using Clock = std::chrono::steady_clock;

    explicit SimModule(const ModuleOptions& options);

    const PortListing& Listing() const { return m_listing; }
    int Run(const StopSignal& stop);

private:
    void AddPort(const std::string& role, const PtyPort& port);
    bool Producing() const;
    Clock::time_point NextEpoch() const;
    void SendEpoch(Clock::time_point now);
    void NoteEpochOnLine(bool now);
    void RestartEngine(StartKind kind, std::string_view source, Clock::time_point now);
    void ReadGps(Clock::time_point now);
    void ReadMain(Clock::time_point now);
    void HandleAt(const std::string& line, Clock::time_point now);
    void PowerOn(Clock::time_point now);
    void StartReplay(Clock::time_point now);
    void Drop();
    static void ServeOutput(PtyPort& port, pollfd& fd, std::optional<Clock::time_point>& wake, Clock::time_point now);

    ModuleOptions m_options;
    AtDialogue m_dialogue;
    MakerDialogue m_maker;
    std::unique_ptr<TruthLog> m_truth;
    GpsEngine m_engine;
    std::unique_ptr<Replayer> m_replayer;
    std::unique_ptr<SentLog> m_sentLog;
    std::unique_ptr<PtyPort> m_gps;
    std::unique_ptr<PtyPort> m_main; // none for RX20
    std::vector<std::unique_ptr<PortLink>> m_links;
    std::unique_ptr<MapRegistration> m_registration;
    PortListing m_listing;
    CommandReader m_gpsInput;
    LineBuffer m_mainLines;
    bool m_powered = false;
    bool m_replayStarted = false;
    // The queue position of the first byte of the last epoch, until that
    // byte has gone out on the line.
    std::optional<std::uint64_t> m_epochMark;
};

} // namespace vantrel::sim
