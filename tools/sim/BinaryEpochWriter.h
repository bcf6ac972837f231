#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/NmeaEpochWriter.h"

namespace vantrel::sim {

// The binary frames a module mixes into its NMEA output (--binary).
enum class BinaryOutput { None, Ubx, Quectel };

// Writes the binary frames of an epoch, which go out between its sentences:
//   ubx      UBX-NAV-PVT (92-byte payload) and UBX-NAV-SAT, as a u-blox
//            module that outputs both protocols sends them
//   quectel  one frame in the shape of the binary output of Quectel's
//            Airoha-based modules: 04 24, message id (u16), payload length
//            (u16), payload, one byte that is the XOR of id, length and
//            payload, 0D 0A. Their messages are not published, so its payload
//            is the simulator's own satellite report.
// Numbers are little-endian. Binary payloads hold bytes that a text framer
// trips over: "$", CR and LF; NAV-PVT's accuracies with a fix are chosen so
// that every such frame carries them, and the Quectel frame looks like a
// sentence, beginning "\x04$" and ending CR LF.
class BinaryEpochWriter {
public:
    BinaryEpochWriter(BinaryOutput output, int fixQuality) : m_output(output), m_fixQuality(fixQuality) {}

    std::vector<std::string> Write(const Epoch& epoch) const;

private:
    static std::string QuectelFrame(std::uint16_t id, std::string_view payload);
    std::string NavPvt(const Epoch& epoch) const;
    static std::string NavSat(const Epoch& epoch);
    static std::string QuectelSatellites(const Epoch& epoch);

    static constexpr std::uint16_t kQuectelSatellites = 0x0102;

    BinaryOutput m_output;
    int m_fixQuality;
};

} // namespace vantrel::sim
