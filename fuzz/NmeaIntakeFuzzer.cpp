// The receiver fed text in reads of arbitrary sizes, cut by the framer as the
// window's intake cuts it: no fault on any text, and the state keeps its
// promises (no read ends in the chip's fix report; the counters only grow;
// the channels hold only what GSV fields can hold; decoding every talker,
// the sky holds each satellite once and the counts add up to it).
#include "nmea/NmeaFramer.h"
#include "nmea/NmeaReceiver.h"

#include "FuzzWorkDir.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The chip's fix report decides the fix or not, the talkers decoded, and
    // the read sizes, from the input's end, so that the text at its front
    // stays readable NMEA from the seed corpus.
    FuzzedDataProvider input(data, size);
    NmeaReceiver receiver;
    receiver.SetChipReportDecidesFix(input.ConsumeBool());
    receiver.SetTalkers(input.ConsumeBool() ? Talkers::All : Talkers::Gp);
    NmeaFramer framer;
    while (input.remaining_bytes() > 0) {
        const std::size_t readSize = input.ConsumeIntegralInRange<std::size_t>(1, 300);
        const LineCounts before = receiver.State().counts;
        const auto pieces = framer.Cut(input.ConsumeBytesAsString(readSize));
        for (const std::string& piece : pieces)
            receiver.Take(piece);
        const ReceiverState& state = receiver.State();
        const LineCounts& after = state.counts;
        FUZZ_CHECK(pieces.empty() || !state.chipFix);
        FUZZ_CHECK(after.unknown >= before.unknown && after.checksumMismatches >= before.checksumMismatches &&
                   after.tooShort >= before.tooShort && after.utcGaps >= before.utcGaps);
        for (const ReceiverChannel& channel : state.channels)
            FUZZ_CHECK(channel.prn.find_first_of(",*") == std::string::npos &&
                       (channel.used.empty() || channel.used == "1"));
        std::set<SatelliteId> distinct;
        for (const SkySatellite& satellite : state.sky)
            distinct.insert(satellite.id);
        int counted = 0;
        for (const ConstellationCounts& counts : state.constellations)
            counted += counts.inView;
        FUZZ_CHECK(distinct.size() == state.sky.size() && counted == static_cast<int>(state.sky.size()));
    }
    return 0;
}
