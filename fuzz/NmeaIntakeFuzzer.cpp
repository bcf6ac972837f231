// The receiver fed text in reads of arbitrary sizes, cut by the framer as the
// window's intake cuts it: no fault on any text, the framer's pieces are
// where it says in what it cut and hold no binary, and the state keeps its
// promises (no read ends in the chip's fix report; the counters only grow;
// the channels hold only what GSV fields can hold; decoding every talker,
// the sky holds each satellite once and the counts add up to it).
#include "nmea/NmeaFramer.h"
#include "nmea/NmeaReceiver.h"
#include "nmea/SentenceText.h"

#include "FuzzWorkDir.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

using vantrel::ConstellationCounts;
using vantrel::LineCounts;
using vantrel::NmeaFramer;
using vantrel::NmeaReceiver;
using vantrel::ReceiverChannel;
using vantrel::ReceiverState;
using vantrel::SatelliteId;
using vantrel::SkySatellite;
using vantrel::Talkers;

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
        const std::string read = input.ConsumeBytesAsString(readSize);
        const std::string cut = framer.Tail() + read;
        const auto pieces = framer.Cut(read);
        for (std::size_t index = 0; index < pieces.size(); ++index) {
            const std::string& piece = pieces[index];
            FUZZ_CHECK(cut.compare(framer.PieceStart(index), piece.size(), piece) == 0 &&
                       std::none_of(piece.begin(), piece.end(), vantrel::IsBinaryByte));
            receiver.Take(piece);
        }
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
