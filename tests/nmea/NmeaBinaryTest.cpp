// Binary between NMEA sentences, cut by the framer and decoded by the
// receiver as the station does: the sentences around it decode as they do
// without it, wherever the reads end, and the binary counts as no sentence,
// damaged, short or unknown. Small streams built here, and the real frames
// of a u-blox capture.
#include "nmea/NmeaFramer.h"
#include "nmea/NmeaReceiver.h"
#include "nmea/UbxFrame.h"
#include "tests/support/BinaryFrames.h"
#include "tests/support/FileContents.h"
#include "tests/support/FramedSentence.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vantrel::UbxFrame;
using vantrel::FramedSentence;
using vantrel::kQuectelTestFrame;
using vantrel::LineCounts;
using vantrel::NmeaFramer;
using vantrel::NmeaReceiver;
using vantrel::ReadFileBytes;
using vantrel::ReceiverChannel;
using vantrel::ReceiverState;
using vantrel::SentenceKind;
using vantrel::Talkers;
using vantrel::UbxTestFrame;
using namespace std::string_literals;

const std::string kGga = FramedSentence("GPGGA,062512.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,");
const std::string kRmc = FramedSentence("GPRMC,062512.00,A,3150.7192,N,11711.9278,E,000.9,022.1,120610,,,A");
const std::string kGsa = FramedSentence("GPGSA,A,3,14,30,09,29,,,,,,,,,2.3,1.0,2.0");
const std::string kGsv = FramedSentence("GPGSV,1,1,04,14,44,267,33,30,67,271,39,09,28,136,26,29,27,200,25");
const std::string kDamaged = "$GPGGA,062513.00,3150.7192,N,11711.9278,E,1,08,1.0,54.1,M,0.0,M,,*00\r\n";
const std::string kShort = FramedSentence("GPGSA,A,1");

// UBX-ESF-MEAS as a NEO-M8L sent it (ublox-neo-m8l.log): its checksum is
// the module's, not ours.
const std::string kRealUbx = "\xB5\x62\x10\x02\x18\x00\x4F\x5E\x11\x00\x18\x18\x00\x00\xBE\x02"
                             "\x00\x10\xE1\x00\x00\x11\x1A\x2F\x00\x12\x4F\x5E\x11\x00\xF3\x3C"s;
// A payload that holds a whole sentence, a fix the module never reported.
const std::string kSentenceInside = UbxTestFrame(
    '\x01', '\x07', "\x01\x02" + FramedSentence("GPGGA,235959.00,0101.0000,S,00202.0000,W,1,04,9.9,1.0,M,0.0,M,,") + "\xFF");
// A frame whose checksum fails, "$" and CR in its payload.
const std::string kDamagedUbx = [] {
    std::string frame = UbxTestFrame('\x01', '\x35', "\x00$\r\x01\x02$1\r\n\x00"s);
    frame[8] ^= 0x01;
    return frame;
}();
// The first 26 bytes of a NAV-PVT frame (92 bytes of payload) and no more.
const std::string kTruncatedUbx = UbxTestFrame('\x01', '\x07', std::string(92, '$')).substr(0, 26);
// A frame that says it is longer than the framer waits for.
const std::string kOverlongUbx = "\xB5\x62\x02\x15\xFF\xFF\x01$\r\n"s;
// Binary garbage running into a sentence, as ublox-8.log starts.
const std::string kGarbage = "&\t\x82\x62\x82\xBA\xAA\x62\x62\xC2$\xBA\x0D\xFF"s;

// The receiver's state, as much as the binary could spoil: counts, time,
// position, speed, date, satellites.
std::string Summary(const ReceiverState& s)
{
    std::ostringstream out;
    const LineCounts& c = s.counts;
    for (const auto count : c.sentences)
        out << count << " ";
    out << "mismatches " << c.checksumMismatches << " short " << c.tooShort << " unknown " << c.unknown << " gaps "
        << c.utcGaps << "\n"
        << s.utc << " " << s.latitude << s.latitudeHemisphere << " " << s.longitude << s.longitudeHemisphere << " q"
        << s.quality << " " << s.speedKnots << " " << s.date << " in view " << s.satsInView << ":";
    for (const ReceiverChannel& channel : s.channels)
        out << " " << channel.prn << "/" << channel.snr << (channel.used.empty() ? "" : "u");
    return out.str();
}

// The receiver's state after the reads.
ReceiverState Decode(const std::vector<std::string_view>& reads, Talkers talkers)
{
    NmeaFramer framer;
    NmeaReceiver receiver;
    receiver.SetTalkers(talkers);
    for (const std::string_view read : reads) {
        for (const std::string& piece : framer.Cut(read))
            receiver.Take(piece);
    }
    return receiver.State();
}

// A text in reads of `size` bytes.
std::vector<std::string_view> Reads(std::string_view text, std::size_t size)
{
    std::vector<std::string_view> reads;
    for (std::size_t at = 0; at < text.size(); at += size)
        reads.push_back(text.substr(at, size));
    return reads;
}

struct Part {
    std::string bytes;
    bool binary = false;
};

Part Binary(const std::string& bytes)
{
    return {bytes, true};
}

TEST(NmeaBinary, SentencesAroundBinaryDecodeAsWithoutItWhereverTheReadsEnd)
{
    struct Case {
        const char* name;
        std::vector<Part> parts;
    } cases[] = {
        {"a UBX frame between sentences, the next right after it", {{kGga}, Binary(kRealUbx), {kRmc}, {kGsv}}},
        {"frames back to back after a line feed", {{kGga}, Binary(kRealUbx + kSentenceInside + kRealUbx), {kGsa}}},
        {"a payload with $, CR, LF and a whole sentence", {{kGga}, Binary(kSentenceInside), {kGsv}, {kRmc}}},
        {"a frame whose checksum fails", {{kGga}, Binary(kDamagedUbx), {kRmc}, {kGsa}, {kGsv}}},
        {"a truncated frame", {{kGga}, Binary(kTruncatedUbx), {kRmc}, {kGsa}, {kGsv}, {kGga}}},
        {"a frame too long to wait for", {{kGga}, Binary(kOverlongUbx), {kRmc}, {kGsv}}},
        {"a frame of another protocol", {{kGga}, Binary(kQuectelTestFrame), {kRmc}, Binary(kQuectelTestFrame), {kGsv}}},
        {"garbage running into a sentence", {Binary(kGarbage), {kRmc}, {kGga}}},
        {"damaged sentences after a frame still count",
         {Binary(kRealUbx), {kDamaged}, Binary(kRealUbx), {kShort}, {kGga}}},
    };
    // Every stream has its position before its satellites: until then,
    // the end of each read blanks them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string stream;
        std::string sentences;
        std::size_t count = 0;
        for (const Part& part : c.parts) {
            stream += part.bytes;
            if (!part.binary) {
                sentences += part.bytes;
                ++count;
            }
        }
        for (const Talkers talkers : {Talkers::Gp, Talkers::All}) {
            const ReceiverState alone = Decode({sentences}, talkers);
            const LineCounts& counts = alone.counts;
            ASSERT_EQ(std::accumulate(counts.sentences.begin(), counts.sentences.end(), counts.unknown), count);
            const std::string expected = Summary(alone);
            // Every cut into two reads, and a byte a read.
            const std::string_view all(stream);
            for (std::size_t cut = 0; cut < stream.size(); ++cut) {
                ASSERT_EQ(Summary(Decode({all.substr(0, cut), all.substr(cut)}, talkers)), expected)
                    << "cut at " << cut;
            }
            EXPECT_EQ(Summary(Decode(Reads(all, 1), talkers)), expected) << "a byte a read";
        }
    }
}

TEST(NmeaBinary, DamagedSentencesCountAsBeforeBetweenFrames)
{
    NmeaFramer framer;
    NmeaReceiver receiver;
    const std::string stream = kRealUbx + kDamaged + kSentenceInside + kShort + kQuectelTestFrame + kGga;
    for (const std::string& piece : framer.Cut(stream))
        receiver.Take(piece);
    const LineCounts& counts = receiver.State().counts;
    EXPECT_EQ(counts.checksumMismatches, 1u);
    EXPECT_EQ(counts.tooShort, 1u);
    EXPECT_EQ(counts.Sentences(SentenceKind::Gga), 2u) << "the damaged one and the last, not the one in the payload";
    EXPECT_EQ(counts.unknown, 0u);
}

TEST(UbxFrame, TellsWholeFramesFromPartialDamagedAndOtherText)
{
    std::string flipped = kRealUbx;
    flipped[20] ^= 0x40;
    struct Case {
        const char* name;
        std::string text;
        UbxFrame::Kind kind;
        std::size_t size;
    } cases[] = {
        {"a module's frame", kRealUbx, UbxFrame::Kind::Whole, 32},
        {"with what follows", kRealUbx + kGga, UbxFrame::Kind::Whole, 32},
        {"an empty payload", UbxTestFrame('\x05', '\x01', ""), UbxFrame::Kind::Whole, 8},
        {"the first sync byte alone", "\xB5", UbxFrame::Kind::Partial, 0},
        {"before the length is whole", kRealUbx.substr(0, 5), UbxFrame::Kind::Partial, 0},
        {"the length come", kRealUbx.substr(0, 6), UbxFrame::Kind::Partial, 32},
        {"one byte short", kRealUbx.substr(0, 31), UbxFrame::Kind::Partial, 32},
        {"a payload byte changed", flipped, UbxFrame::Kind::Damaged, 32},
        {"a checksum byte changed", kRealUbx.substr(0, 31) + "\x3D", UbxFrame::Kind::Damaged, 32},
        {"the second sync byte wrong", "\xB5\x63\x10\x02\x00\x00\x12\x38"s, UbxFrame::Kind::None, 0},
        {"a sentence", kGga, UbxFrame::Kind::None, 0},
        {"nothing", "", UbxFrame::Kind::None, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UbxFrame::Start frame = UbxFrame::At(c.text);
        EXPECT_EQ(frame.kind, c.kind);
        EXPECT_EQ(frame.size, c.size);
    }
}

// The capture from its first sentence on, without its comments.
std::string CaptureBody(const char* name)
{
    const std::string capture = ReadFileBytes(std::string(VANTREL_TESTDATA_DIR) + "/nmea/" + name);
    return capture.substr(capture.find("\n$") + 1);
}

// The UBX frames in a text whose checksums hold, and the text without them.
struct CutFrames {
    std::vector<std::string> frames;
    std::string rest;
};

CutFrames CutUbxFrames(std::string_view text)
{
    const std::string_view sync("\xB5\x62");
    CutFrames cut;
    std::size_t from = 0;
    std::size_t at = text.find(sync);
    while (at != std::string_view::npos) {
        const UbxFrame::Start frame = UbxFrame::At(text.substr(at));
        if (frame.kind != UbxFrame::Kind::Whole) {
            at = text.find(sync, at + 1);
            continue;
        }
        cut.rest.append(text.substr(from, at - from));
        cut.frames.emplace_back(text.substr(at, frame.size));
        from = at + frame.size;
        at = text.find(sync, from);
    }
    cut.rest.append(text.substr(from));
    return cut;
}

TEST(NmeaBinaryCaptures, SentencesAmongRealFramesCountAndDecodeAsWithoutThem)
{
    // The NEO-M8L's stream: its sentences, then frames alone, whose payloads
    // hold hundreds of "$", CR and LF bytes.
    const std::string neoM8l = CaptureBody("ublox-neo-m8l.log");
    const CutFrames cut = CutUbxFrames(neoM8l);
    ASSERT_EQ(cut.frames.size(), 1388u) << "every frame of the capture, its checksum holding";
    // Its frames between the lines of a capture with a fix and satellites.
    const std::string quectel = CaptureBody("quectelLC79D.log");
    std::string mixed;
    std::size_t frame = 0;
    for (std::size_t at = 0; at < quectel.size();) {
        const std::size_t lineEnd = std::min(quectel.find('\n', at), quectel.size() - 1) + 1;
        mixed.append(quectel, at, lineEnd - at).append(cut.frames[frame++ % cut.frames.size()]);
        at = lineEnd;
    }

    const struct {
        const char* name;
        std::string_view withFrames;
        std::string_view without;
    } streams[] = {
        {"ublox-neo-m8l.log", neoM8l, cut.rest},
        {"quectelLC79D.log with the NEO-M8L's frames after each line", mixed, quectel},
    };
    for (const auto& stream : streams) {
        SCOPED_TRACE(stream.name);
        for (const Talkers talkers : {Talkers::Gp, Talkers::All}) {
            for (const std::size_t size : {1, 7, 300, 4096}) {
                SCOPED_TRACE(size);
                const ReceiverState without = Decode(Reads(stream.without, size), talkers);
                ASSERT_GT(without.counts.unknown, 0u);
                EXPECT_EQ(Summary(Decode(Reads(stream.withFrames, size), talkers)), Summary(without));
            }
        }
    }
}

} // namespace
