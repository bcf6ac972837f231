// The fault flags, each doing what the station's failure paths need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "sim/NmeaCheck.h"
#include "sim/SimFixture.h"

using namespace std::chrono_literals;

namespace vantrel::simtest {
namespace {

using SimFaultTest = SimFixture;

// Only text closed by CR LF counts: "a\r\nb" gives just "a". A sentence cut off when the reading
// time ends is thus left out and not judged as broken.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (std::size_t lf; (lf = text.find("\r\n", pos)) != std::string::npos; pos = lf + 2)
        lines.push_back(text.substr(pos, lf - pos));
    return lines;
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each row starts a simulator of its own, with its flags added to the same base arguments, and its
// check gets both ports. An ASSERT inside a check leaves only that lambda, so Terminate still
// runs.
TEST_F(SimFaultTest, EachFaultFlagBreaksWhatItNames)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        std::function<void(Pty& gps, Pty& main)> check;
    };
    // Model Other streams at once and takes AT commands; at 40 epochs a second
    // half a second holds about 20 epochs, and its hot start fixes within
    // 2/40 s.
    const std::vector<Row> rows = {
        {"silent answers nothing and sends nothing", {"--silent"},
         [](Pty& gps, Pty& main) {
             EXPECT_EQ(Ask(main, "AT"), "");
             EXPECT_EQ(gps.ReadFor(500ms), "");
         }},
        {"no-nmea answers AT but sends no NMEA", {"--no-nmea"},
         [](Pty& gps, Pty& main) {
             // The reply shows that the module is up, so the silence on gps comes from the flag
             // and not from a failed start.
             EXPECT_EQ(Ask(main, "AT"), "\r\nOK\r\n");
             EXPECT_EQ(gps.ReadFor(500ms), "");
         }},
        {"no-fix streams but never fixes", {"--no-fix"},
         [](Pty& gps, Pty&) {
             const auto lines = Lines(gps.ReadFor(1000ms));
             int ggas = 0;
             for (const auto& line : lines) {
                 if (!NmeaCheck::IsGga(line))
                     continue;
                 ++ggas;
                 EXPECT_EQ(NmeaCheck::GgaQuality(line), 0) << line;
             }
             // Without a lower limit the loop above would also pass on no sentences at all.
             EXPECT_GT(ggas, 5);
         }},
        {"reply-error answers every command ERROR", {"--reply-error"},
         [](Pty& gps, Pty& main) {
             EXPECT_EQ(Ask(main, "AT"), "\r\nERROR\r\n");
             EXPECT_EQ(Ask(main, "AT+CGPSRST=0"), "\r\nERROR\r\n");
             // Only the command replies may change; the NMEA stream has to go on.
             EXPECT_TRUE(gps.WaitFor(NmeaCheck::IsGga, 1s));
         }},
        {"ignore-restarts answers restarts and keeps its fix", {"--ignore-restarts"},
         [](Pty& gps, Pty& main) {
             const auto fixed = [](const std::string& line) {
                 return NmeaCheck::IsGga(line) && NmeaCheck::GgaQuality(line) > 0;
             };
             // The fix must be there before the restarts are sent, or keeping it would prove
             // nothing.
             ASSERT_TRUE(gps.WaitFor(fixed, 1s));
             EXPECT_EQ(Ask(main, "AT+CGPSRST=0"), "\r\nOK\r\n");
             // The restart is asked for both ways, by AT command on main and by sentence on gps.
             gps.Send("$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,4*28\r\n");
             int ggas = 0;
             for (const auto& line : Lines(gps.ReadFor(1000ms))) {
                 if (!NmeaCheck::IsGga(line))
                     continue;
                 ++ggas;
                 // A hot start fixes again within 2/40 s, so each GGA is checked; looking at the
                 // last one alone would miss a short loss.
                 EXPECT_GT(NmeaCheck::GgaQuality(line), 0) << line;
             }
             EXPECT_GT(ggas, 5);
         }},
        {"garbage 1 spoils every sentence", {"--garbage", "1", "--seed", "7"},
         [](Pty& gps, Pty&) {
             const std::string text = gps.ReadFor(1000ms);
             EXPECT_NE(text.find('\0'), std::string::npos);
             const auto lines = Lines(text);
             EXPECT_GT(lines.size(), 20u);
             for (const auto& line : lines) {
                 // A line that does not start with "$" is no sentence, and ChecksumOk would reject
                 // it in any case.
                 if (!line.empty() && line[0] == '$') {
                     EXPECT_FALSE(NmeaCheck::ChecksumOk(line)) << line;
                 }
             }
         }},
        {"garbage 0.5 spoils about half", {"--garbage", "0.5", "--seed", "7"},
         [](Pty& gps, Pty&) {
             const auto lines = Lines(gps.ReadFor(1500ms));
             ASSERT_GT(lines.size(), 100u);
             std::size_t good = 0;
             for (const auto& line : lines)
                 good += NmeaCheck::ChecksumOk(line) ? 1 : 0;
             // For 200 lines the count of good ones must lie between 60 and 140, both excluded.
             EXPECT_GT(good, lines.size() * 3 / 10);
             EXPECT_LT(good, lines.size() * 7 / 10);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> args{"--model", "Other", "--time-scale", "40"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto ports = Start(args);
        Pty gps(ports.at("gps"));
        Pty main(ports.at("main"));
        row.check(gps, main);
        EXPECT_EQ(m_sim->Terminate(), 0);
    }
}

TEST_F(SimFaultTest, DropAfterClosesThePortsInTheMiddleOfAnEpoch)
{
    const auto ports = Start({"--model", "RX20", "--time-scale", "40", "--drop-after", "0.5", "--dir", "ports"});
    Pty gps(ports.at("gps"));
    // The entry must be there first, so that its absence later means it was removed.
    ASSERT_NE(FileText(DeviceMap()).find(ports.at("gps")), std::string::npos);

    std::string received;
    // Takes turns between watching for the hang-up and collecting bytes, for at most 60 rounds or
    // some 3 s, so a port that stays open fails the test instead of blocking it.
    const bool hungUp = [&] {
        for (int i = 0; i < 60; ++i) {
            if (gps.HungUp(50ms))
                return true;
            received += gps.ReadFor(1ms);
        }
        return false;
    }();
    // Picks up bytes that came in during the round that saw the hang-up; the check of the last two
    // bytes needs the real end of the stream.
    received += gps.ReadFor(1ms);
    ASSERT_TRUE(hungUp);
    ASSERT_GT(received.size(), 100u);
    EXPECT_NE(received.substr(received.size() - 2), "\r\n") << "the stream should end inside a sentence: " << received.substr(received.size() - 200);
    // The module is unplugged: its link and device-map entries are gone,
    // while the process still runs.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(m_dir / "ports/rx20-gps")));
    EXPECT_EQ(FileText(DeviceMap()).find(ports.at("gps")), std::string::npos);
    // Wait gives -1 while the process is still running, so the drop itself must not end it.
    EXPECT_EQ(m_sim->Wait(100ms), -1);
    EXPECT_EQ(m_sim->Terminate(), 0);
}

} // namespace
} // namespace vantrel::simtest
