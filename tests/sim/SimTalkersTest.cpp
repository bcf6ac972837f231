// The simulated multi-system module (--talkers gn) as the station meets it:
// the sentences of an epoch with a fix, read from its GPS port, and what the
// station's receiver, decoding every talker, makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "nmea/NmeaReceiver.h"
#include "sim/NmeaCheck.h"
#include "sim/SimFixture.h"

using namespace std::chrono_literals;

namespace vantrel::simtest {
namespace {

bool FixedGnGga(const std::string& line)
{
    return line.rfind("$GNGGA,", 0) == 0 && NmeaCheck::GgaQuality(line) == 1;
}

// The lines of one epoch: from a GNGGA with a fix to the GNRMC that ends it.
std::vector<std::string> ReadFixedEpoch(Pty& gps)
{
    std::vector<std::string> epoch;
    const auto first = gps.WaitFor(FixedGnGga, 5s);
    if (!first)
        return epoch;
    epoch.push_back(first->text);
    while (NmeaCheck::Name(epoch.back()) != "RMC") {
        const auto line = gps.NextLine(2s);
        if (!line)
            break;
        epoch.push_back(line->text);
    }
    return epoch;
}

// Each system as a multi-system module writes it: its GSV talker, the range
// of its numbers there, its GSA system id and the receiver's letter for it.
struct SystemRow {
    const char* talker;
    int first, last;
    const char* systemId;
    char letter;
};
const SystemRow kSystems[] = {
    {"GP", 1, 32, "1", 'G'},
    {"GL", 65, 96, "2", 'R'},
    {"GA", 1, 36, "3", 'E'},
};

using SimTalkersTest = SimFixture;

TEST_F(SimTalkersTest, AnEpochWithAFixSpeaksEverySystemsTalkersAndTheReceiverReadsItsSky)
{
    const auto ports = Start({"--model", "RX20", "--talkers", "gn", "--time-scale", "50", "--seed", "7"});
    Pty gps(ports.at("gps"));
    const std::vector<std::string> epoch = ReadFixedEpoch(gps);
    ASSERT_GE(epoch.size(), 2u);
    for (const std::string& line : epoch)
        EXPECT_TRUE(NmeaCheck::ChecksumOk(line)) << line;
    EXPECT_EQ(NmeaCheck::Fields(epoch.back())[0], "GNRMC");
    EXPECT_EQ(NmeaCheck::Fields(epoch.back())[2], "A");

    // The sentences in between, by talker and name, in the order they came.
    std::vector<std::string> gsaSystemIds;
    std::map<std::string, std::set<int>> gsaListed; // system id -> numbers
    std::vector<std::string> gsvTalkers;
    std::map<std::string, std::vector<std::vector<std::string>>> gsv; // talker -> its messages' fields
    int usedInGsa = 0;
    for (std::size_t i = 1; i + 1 < epoch.size(); ++i) {
        const auto f = NmeaCheck::Fields(epoch[i]);
        if (f[0] == "GNGSA") {
            ASSERT_EQ(f.size(), 19u) << epoch[i];
            EXPECT_EQ(f[2], "3");
            gsaSystemIds.push_back(f[18]);
            for (std::size_t k = 3; k < 15; ++k) {
                if (!f[k].empty()) {
                    gsaListed[f[18]].insert(std::stoi(f[k]));
                    ++usedInGsa;
                }
            }
        } else if (NmeaCheck::Name(epoch[i]) == "GSV") {
            const std::string talker = f[0].substr(0, 2);
            if (gsvTalkers.empty() || gsvTalkers.back() != talker)
                gsvTalkers.push_back(talker);
            gsv[talker].push_back(f);
        } else {
            ADD_FAILURE() << "unexpected inside an epoch: " << epoch[i];
        }
    }
    EXPECT_EQ(gsaSystemIds, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(gsvTalkers, (std::vector<std::string>{"GP", "GL", "GA"})) << "one whole cycle per talker";
    EXPECT_EQ(std::stoi(NmeaCheck::Fields(epoch.front())[7]), usedInGsa);

    std::map<char, std::pair<int, int>> expectedCounts; // letter -> in view, used
    for (const SystemRow& system : kSystems) {
        SCOPED_TRACE(system.talker);
        const auto& messages = gsv[system.talker];
        ASSERT_FALSE(messages.empty());
        const int inView = std::stoi(messages.front()[3]);
        EXPECT_EQ(static_cast<int>(messages.size()), (inView + 3) / 4);
        std::set<int> numbers;
        for (std::size_t m = 0; m < messages.size(); ++m) {
            const auto& f = messages[m];
            EXPECT_EQ(std::stoul(f[1]), messages.size());
            EXPECT_EQ(std::stoul(f[2]), m + 1);
            EXPECT_EQ(std::stoi(f[3]), inView);
            // Four fields a satellite, then the signal id.
            const int carried = std::min(4, inView - 4 * static_cast<int>(m));
            ASSERT_EQ(f.size(), 4u + 4u * static_cast<std::size_t>(carried) + 1u);
            EXPECT_EQ(f.back(), "1");
            for (int k = 0; k < carried; ++k) {
                const int number = std::stoi(f[4 + 4 * static_cast<std::size_t>(k)]);
                EXPECT_GE(number, system.first);
                EXPECT_LE(number, system.last);
                EXPECT_FALSE(f[7 + 4 * static_cast<std::size_t>(k)].empty()) << "tracked with a fix";
                numbers.insert(number);
            }
        }
        EXPECT_EQ(static_cast<int>(numbers.size()), inView);
        const std::set<int>& used = gsaListed[system.systemId];
        EXPECT_FALSE(used.empty());
        EXPECT_TRUE(std::includes(numbers.begin(), numbers.end(), used.begin(), used.end()))
            << "GSA lists only satellites its system's GSV shows";
        expectedCounts[system.letter] = {inView, static_cast<int>(used.size())};
    }

    NmeaReceiver receiver;
    receiver.SetTalkers(Talkers::All);
    for (const std::string& line : epoch)
        receiver.Take(line);
    receiver.Take("");
    const ReceiverState& state = receiver.State();
    EXPECT_TRUE(state.fixed);
    EXPECT_EQ(state.counts.checksumMismatches, 0u);
    EXPECT_EQ(state.counts.tooShort, 0u);
    std::map<char, std::pair<int, int>> counts;
    for (const ConstellationCounts& c : state.constellations)
        counts[c.system] = {c.inView, c.used};
    EXPECT_EQ(counts, expectedCounts);
    // More than twelve satellites in view: every channel is taken, used ones first.
    const std::regex label("[GRE][0-9]{2}");
    for (const ReceiverChannel& channel : state.channels)
        EXPECT_TRUE(std::regex_match(channel.prn, label)) << channel.prn;
    EXPECT_EQ(state.channels.front().used, "1");
}

} // namespace
} // namespace vantrel::simtest
