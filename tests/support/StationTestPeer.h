#pragma once
// Reaches the station's private state, for tests and fuzz targets that set
// up what an operator cannot make at once: a fix flag flipped between two
// ticks, a port opened and the module marked up without a run, the names
// of the ports and the settings of a run.
#include "station/Station.h"

namespace vantrel {

class StationTestPeer {
public:
    explicit StationTestPeer(Station& station) : m_station(station) {}

    std::atomic<bool>& Fixed() { return m_station.m_fixed; }
    std::atomic<bool>& ChipFix() { return m_station.m_chipFix; }
    RunWorker& Run() { return m_station.m_run; }
    CMySerial& Port(int index) { return m_station.m_ports.at(static_cast<std::size_t>(index)); }
    std::string& PortName(int index) { return m_station.m_portNames.at(static_cast<std::size_t>(index)); }
    std::atomic<bool>& SettingsDone() { return m_station.m_settingsDone; }
    // The settings that the run's worker and the runner's starts read.
    StationConfig& RunSettings() { return m_station.m_runSettings; }

private:
    Station& m_station;
};

} // namespace vantrel
