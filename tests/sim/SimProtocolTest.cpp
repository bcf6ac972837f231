// The simulated module speaking one maker's protocol (--protocol): its
// restarts, its identity query and PAIR's acknowledgement, on the bytes a
// real module of that maker takes; the binary frames it can mix into its
// NMEA (--binary) and the fix quality it reports (--quality).
#include <gtest/gtest.h>

#include <set>

#include "sim/NmeaCheck.h"
#include "sim/SimFixture.h"
#include "sim/TruthFixes.h"

using namespace std::chrono_literals;
using namespace std::string_literals;

namespace vantrel::simtest {
namespace {

const std::string kSirfHead = "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,";

// UBX-CFG-RST with resetMode 2 (GNSS only) and the navBbrMask named, its
// Fletcher checksum worked out by hand.
const std::string kUbxHot = "\xB5\x62\x06\x04\x04\x00\x00\x00\x02\x00\x10\x68"s;
const std::string kUbxWarm = "\xB5\x62\x06\x04\x04\x00\x01\x00\x02\x00\x11\x6C"s;
const std::string kUbxCold = "\xB5\x62\x06\x04\x04\x00\xFF\xFF\x02\x00\x0E\x61"s;
const std::string kUbxAlmanacOnly = "\xB5\x62\x06\x04\x04\x00\x04\x00\x02\x00\x14\x78"s;
const std::string kUbxColdBadChecksum = "\xB5\x62\x06\x04\x04\x00\xFF\xFF\x02\x00\x0E\x62"s;
const std::string kUbxColdWholeChip = "\xB5\x62\x06\x04\x04\x00\xFF\xFF\x01\x00\x0D\x5F"s;

int GgaQuality(const std::string& line)
{
    return NmeaCheck::IsGga(line) ? NmeaCheck::GgaQuality(line) : -1;
}

bool Fixed(const std::string& line)
{
    return GgaQuality(line) == 1;
}

bool NotFixed(const std::string& line)
{
    return GgaQuality(line) == 0;
}

std::vector<std::string> Args(const std::string& protocol, std::vector<std::string> more = {})
{
    std::vector<std::string> args = {"--model", "RX20", "--protocol", protocol, "--time-scale", "40"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// A frame of the binary stream, its checksum checked here apart from the
// simulator's code.
struct Frame {
    int cls = 0; // UBX class, or the high byte of a Quectel message id
    int id = 0;
    std::string payload;
    bool checksumOk = false;
};

// What a port carried from the start of a sentence or frame: sentences, UBX
// frames (B5 62 ...), Quectel frames (04 24 ... 0D 0A) and whatever is none
// of them. A unit cut off by the end of the capture is left out.
struct Walk {
    std::vector<std::string> sentences;
    std::vector<Frame> ubx;
    std::vector<Frame> quectel;
    std::string stray;
};

unsigned Le16(const std::string& bytes, std::size_t at)
{
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

Walk TakeApart(const std::string& bytes)
{
    Walk walk;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes[pos] == '$') {
            const std::size_t end = bytes.find("\r\n", pos);
            if (end == std::string::npos)
                break;
            walk.sentences.push_back(bytes.substr(pos, end - pos));
            pos = end + 2;
        } else if (bytes.compare(pos, 2, "\xB5\x62") == 0) {
            if (pos + 6 > bytes.size() || pos + 8 + Le16(bytes, pos + 4) > bytes.size())
                break;
            const std::size_t length = Le16(bytes, pos + 4);
            unsigned a = 0;
            unsigned b = 0;
            for (std::size_t i = pos + 2; i < pos + 6 + length; ++i) {
                a = (a + static_cast<unsigned char>(bytes[i])) & 0xFF;
                b = (b + a) & 0xFF;
            }
            walk.ubx.push_back({static_cast<unsigned char>(bytes[pos + 2]), static_cast<unsigned char>(bytes[pos + 3]),
                                bytes.substr(pos + 6, length),
                                static_cast<unsigned char>(bytes[pos + 6 + length]) == a &&
                                    static_cast<unsigned char>(bytes[pos + 7 + length]) == b});
            pos += 8 + length;
        } else if (bytes.compare(pos, 2, "\x04$") == 0) {
            if (pos + 6 > bytes.size() || pos + 9 + Le16(bytes, pos + 4) > bytes.size())
                break;
            const std::size_t length = Le16(bytes, pos + 4);
            unsigned sum = 0;
            for (std::size_t i = pos + 2; i < pos + 6 + length; ++i)
                sum ^= static_cast<unsigned char>(bytes[i]);
            const unsigned id = Le16(bytes, pos + 2);
            walk.quectel.push_back({static_cast<int>(id >> 8), static_cast<int>(id & 0xFF), bytes.substr(pos + 6, length),
                                    static_cast<unsigned char>(bytes[pos + 6 + length]) == sum &&
                                        bytes.compare(pos + 7 + length, 2, "\r\n") == 0});
            pos += 9 + length;
        } else {
            walk.stray += bytes[pos++];
        }
    }
    return walk;
}

using SimProtocolTest = SimFixture;

// One command sent to a module with the fix: the start it makes, or "" when
// it must be ignored.
struct Command {
    const char* name;
    std::string bytes;
    const char* kind;
    const char* source;
};

// Each maker's restarts make the fix go and come back, and the truth log
// names them; another maker's restart, a wrong checksum or a form the maker
// does not take leave the fix.
TEST_F(SimProtocolTest, EachMakersRestartsAndNoOthersTakeTheFix)
{
    const struct {
        const char* protocol;
        std::vector<Command> commands;
    } rows[] = {
        {"sirf",
         {{"PMTK cold", "$PMTK103*30\r\n", "", ""},
          {"wrong checksum", kSirfHead + "4*29\r\n", "", ""},
          {"cold", kSirfHead + "4*28\r\n", "cold", "PSRF101"},
          {"hot", kSirfHead + "1*2d\r\n", "hot", "PSRF101"}}},
        {"pmtk",
         {{"Teseo cold", "$PSTMCOLD*1E\r\n", "", ""},
          {"wrong checksum", "$PMTK103*31\r\n", "", ""},
          {"cold", "$PMTK103*30\r\n", "cold", "PMTK103"},
          {"hot", "$PMTK101*32\r\n", "hot", "PMTK101"},
          {"warm", "$PMTK102*31\r\n", "warm", "PMTK102"},
          {"full cold", "$PMTK104*37\r\n", "cold", "PMTK104"}}},
        {"pair",
         {{"UBX cold", kUbxCold, "", ""},
          {"wrong checksum", "$PAIR006*3D\r\n", "", ""},
          {"cold", "$PAIR006*3C\r\n", "cold", "PAIR006"},
          {"hot", "$PAIR004*3E\r\n", "hot", "PAIR004"},
          {"warm", "$PAIR005*3F\r\n", "warm", "PAIR005"}}},
        {"ubx",
         {{"PAIR cold", "$PAIR006*3C\r\n", "", ""},
          {"wrong checksum", kUbxColdBadChecksum, "", ""},
          {"reset of the whole chip", kUbxColdWholeChip, "", ""},
          {"cold", kUbxCold, "cold", "UBX-CFG-RST"},
          {"hot", kUbxHot, "hot", "UBX-CFG-RST"},
          {"warm", kUbxWarm, "warm", "UBX-CFG-RST"},
          {"almanac only, after text", "$GPTXT,noise*00\r\n" + kUbxAlmanacOnly, "cold", "UBX-CFG-RST"}}},
        {"teseo",
         {{"SiRF cold", kSirfHead + "4*28\r\n", "", ""},
          {"lower-case checksum", "$PSTMCOLD*1e\r\n", "", ""},
          {"cold", "$PSTMCOLD*1E\r\n", "cold", "PSTMCOLD"},
          {"hot", "$PSTMHOT*49\r\n", "hot", "PSTMHOT"},
          {"warm", "$PSTMWARM*13\r\n", "warm", "PSTMWARM"}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.protocol);
        const std::string truth = (m_dir / (std::string(row.protocol) + ".jsonl")).string();
        const auto ports =
            Start(Args(row.protocol, {"--ttff-hot", "2", "--ttff-warm", "4", "--ttff-cold", "8", "--truth", truth}));
        Pty gps(ports.at("gps"));
        for (const Command& command : row.commands) {
            SCOPED_TRACE(command.name);
            ASSERT_TRUE(gps.WaitFor(Fixed, 5s));
            const std::size_t before = TruthRestarts(truth).size();
            gps.Send(command.bytes);
            if (!*command.kind) {
                // 20 epochs at 40 a second: any of them would show a lost fix.
                EXPECT_FALSE(gps.WaitFor(NotFixed, 500ms));
                EXPECT_EQ(TruthRestarts(truth).size(), before);
                continue;
            }
            // Generous bounds: the machine is shared and loaded.
            ASSERT_TRUE(gps.WaitFor(NotFixed, 2s));
            ASSERT_TRUE(gps.WaitFor(Fixed, 5s));
            const auto restarts = TruthRestarts(truth);
            ASSERT_EQ(restarts.size(), before + 1);
            EXPECT_EQ(restarts.back().kind, command.kind);
            EXPECT_EQ(restarts.back().source, command.source);
        }
    }
}

// The identity query of the module's maker is answered; another maker's is not.
TEST_F(SimProtocolTest, AnswersItsOwnMakersIdentityQueryOnly)
{
    const struct {
        const char* protocol;
        const char* query;
        const char* answer; // "" when none may come
        const char* answerHead;
    } rows[] = {
        {"pmtk", "$PMTK605*31", "$PMTK705,AXN_5.1.7_3333_19020118,0027,SIM-PMTK,1.0*5B", "$PMTK705,"},
        {"pmtk", "$PQTMVERNO*58", "", "$PQTMVERNO,"},
        {"pair", "$PQTMVERNO*58", "$PQTMVERNO,SIMPAIR01A01S,2026/01/02,03:04:05*3C", "$PQTMVERNO,"},
        {"pair", "$PMTK605*31", "", "$PMTK705,"},
        {"teseo", "$PSTMGETSWVER*09", "$PSTMVER,BINIMG_4.6.15.1_CP_LIV3FL_RTM*5A", "$PSTMVER,"},
        {"teseo", "$PSTMGETSWVER,6*13", "$PSTMVER,BINIMG_4.6.15.1_CP_LIV3FL_RTM*5A", "$PSTMVER,"},
        {"teseo", "$PSTMGETSWVER,x*5D", "", "$PSTMVER,"},
        {"sirf", "$PMTK605*31", "", "$PMTK705,"},
    };
    std::string protocol;
    std::unique_ptr<Pty> gps;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.protocol) + " " + row.query);
        if (protocol != row.protocol) {
            protocol = row.protocol;
            gps.reset();
            gps = std::make_unique<Pty>(Start(Args(protocol)).at("gps"));
            ASSERT_TRUE(gps->WaitFor(NmeaCheck::IsGga, 5s));
        }
        gps->Send(std::string(row.query) + "\r\n");
        const std::string head = row.answerHead;
        const auto answer = gps->WaitFor([&head](const std::string& line) { return line.rfind(head, 0) == 0; },
                                         *row.answer ? 2000ms : 500ms);
        if (!*row.answer) {
            EXPECT_FALSE(answer) << answer->text;
            continue;
        }
        ASSERT_TRUE(answer);
        EXPECT_TRUE(NmeaCheck::ChecksumOk(answer->text)) << answer->text;
        EXPECT_EQ(answer->text, row.answer);
    }
}

// u-blox answers its polls in UBX: MON-VER with its versions, SEC-UNIQID with
// an id that comes from the seed, so that two simulators differ.
TEST_F(SimProtocolTest, UbxAnswersMonVerAndSecUniqIdWithTheSeedsId)
{
    const struct {
        const char* seed;
        std::string id;
    } rows[] = {{"7", "\x00\x00\x00\x00\x07"s}, {"4328719365", "\x01\x02\x03\x04\x05"s}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.seed);
        Pty gps(Start(Args("ubx", {"--seed", row.seed})).at("gps"));
        ASSERT_TRUE(gps.WaitFor(NmeaCheck::IsGga, 5s));
        gps.Send("\xB5\x62\x0A\x04\x00\x00\x0E\x34"s);
        gps.Send("\xB5\x62\x27\x03\x00\x00\x2A\xA5"s);
        const Walk walk = TakeApart(gps.ReadFor(1s));
        EXPECT_EQ(walk.stray, "");
        std::map<std::pair<int, int>, std::string> payloads;
        for (const Frame& frame : walk.ubx) {
            EXPECT_TRUE(frame.checksumOk);
            payloads[{frame.cls, frame.id}] = frame.payload;
        }
        ASSERT_EQ(payloads.size(), 2u);
        const std::string monVer = payloads[{0x0A, 0x04}];
        ASSERT_EQ(monVer.size(), 40u + 3 * 30u);
        EXPECT_EQ(monVer.substr(0, 30), "ROM CORE 3.01 (107888)" + std::string(8, '\0'));
        EXPECT_EQ(monVer.substr(30, 10), "00080000" + std::string(2, '\0'));
        EXPECT_EQ(monVer.substr(40, 30), "FWVER=SPG 3.01" + std::string(16, '\0'));
        EXPECT_EQ(monVer.substr(70, 30), "PROTVER=18.00" + std::string(17, '\0'));
        const std::string uniqId = payloads[{0x27, 0x03}];
        EXPECT_EQ(uniqId, "\x01\x00\x00\x00"s + row.id);
    }
}

// PAIR acknowledges a restart right after it, before the start shows in the
// epochs; a result other than 0 refuses it.
TEST_F(SimProtocolTest, PairAcknowledgesARestartAndARefusalKeepsTheFix)
{
    const struct {
        const char* result;
        const char* ack;
        bool restarts;
    } rows[] = {{"0", "$PAIR001,006,0*3D", true}, {"3", "$PAIR001,006,3*3E", false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.result);
        Pty gps(Start(Args("pair", {"--pair-result", row.result, "--ttff-cold", "8"})).at("gps"));
        ASSERT_TRUE(gps.WaitFor(Fixed, 5s));
        gps.Send("$PAIR006*3C\r\n");
        bool lostFirst = false;
        const auto ack = gps.WaitFor(
            [&lostFirst](const std::string& line) {
                lostFirst = lostFirst || NotFixed(line);
                return line.rfind("$PAIR001,", 0) == 0;
            },
            2s);
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->text, row.ack);
        EXPECT_TRUE(NmeaCheck::ChecksumOk(ack->text));
        EXPECT_FALSE(lostFirst);
        if (row.restarts)
            EXPECT_TRUE(gps.WaitFor(NotFixed, 2s));
        else
            EXPECT_FALSE(gps.WaitFor(NotFixed, 500ms));
    }
}

// Binary frames between the sentences: each is whole with a good checksum,
// and the sentences around them keep theirs.
TEST_F(SimProtocolTest, BinaryFramesComeWholeBetweenGoodSentences)
{
    const struct {
        const char* binary;
        std::set<std::pair<int, int>> kinds;
    } rows[] = {{"ubx", {{0x01, 0x07}, {0x01, 0x35}}}, {"quectel", {{0x01, 0x02}}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.binary);
        Pty gps(Start({"--model", "RX20", "--binary", row.binary, "--time-scale", "20"}).at("gps"));
        ASSERT_TRUE(gps.WaitFor(Fixed, 5s));
        const Walk walk = TakeApart(gps.ReadFor(1500ms));
        EXPECT_EQ(walk.stray, "");
        int ggas = 0;
        for (const std::string& sentence : walk.sentences) {
            EXPECT_TRUE(NmeaCheck::ChecksumOk(sentence)) << sentence;
            ggas += NmeaCheck::IsGga(sentence) ? 1 : 0;
        }
        EXPECT_GE(ggas, 10);
        const std::vector<Frame>& frames = std::string(row.binary) == "ubx" ? walk.ubx : walk.quectel;
        EXPECT_TRUE((std::string(row.binary) == "ubx" ? walk.quectel : walk.ubx).empty());
        // One of each kind an epoch, but for the epochs cut at the ends.
        EXPECT_GE(frames.size(), row.kinds.size() * static_cast<std::size_t>(ggas - 1));
        std::set<std::pair<int, int>> kinds;
        std::string payloads;
        for (const Frame& frame : frames) {
            EXPECT_TRUE(frame.checksumOk);
            kinds.insert({frame.cls, frame.id});
            payloads += frame.payload;
            if (frame.cls == 0x01 && frame.id == 0x07) {
                EXPECT_EQ(frame.payload.size(), 92u);
            }
        }
        EXPECT_EQ(kinds, row.kinds);
        if (std::string(row.binary) == "ubx") {
            for (const char c : {'$', '\r', '\n'})
                EXPECT_NE(payloads.find(c), std::string::npos) << "payloads carry byte " << int(c);
        }
    }
}

TEST_F(SimProtocolTest, TheFixQualityGivenShowsInGgaAndRmcOnlyWithAFix)
{
    // A hot start of 40 module seconds at 20 times: two seconds without a fix.
    Pty gps(Start({"--model", "RX20", "--quality", "4", "--time-scale", "20", "--ttff-hot", "40"}).at("gps"));
    const auto first = gps.WaitFor(NmeaCheck::IsGga, 3s);
    ASSERT_TRUE(first);
    EXPECT_EQ(GgaQuality(first->text), 0);
    ASSERT_TRUE(gps.WaitFor([](const std::string& line) { return GgaQuality(line) == 4; }, 5s));
    const auto rmc = gps.WaitFor([](const std::string& line) { return NmeaCheck::Name(line) == "RMC"; }, 2s);
    ASSERT_TRUE(rmc);
    const auto fields = NmeaCheck::Fields(rmc->text);
    ASSERT_EQ(fields.size(), 13u);
    EXPECT_EQ(fields[2], "A");
    EXPECT_EQ(fields[12], "R") << "RTK fixed";
}

} // namespace
} // namespace vantrel::simtest
