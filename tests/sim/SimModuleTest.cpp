// The simulated module as the station meets it: AT dialogue, power, NMEA,
// restarts and the truth log, all through its pseudo-terminals.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "nmea/NmeaChecksum.h"
#include "sim/LinePacer.h"
#include "sim/NmeaCheck.h"
#include "sim/SimFixture.h"

using namespace std::chrono_literals;

namespace vantrel::simtest {
namespace {

const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";
const std::string kRestartHead = "$PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,";

bool Fixed(const std::string& line)
{
    return NmeaCheck::IsGga(line) && NmeaCheck::GgaQuality(line) == 1;
}

bool NotFixed(const std::string& line)
{
    return NmeaCheck::IsGga(line) && NmeaCheck::GgaQuality(line) == 0;
}

std::vector<nlohmann::json> ReadTruth(const std::string& path)
{
    std::vector<nlohmann::json> events;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        events.push_back(nlohmann::json::parse(line));
    return events;
}

int LastRestartId(const std::vector<nlohmann::json>& events)
{
    int id = 0;
    for (const auto& e : events)
        if (e["event"] == "restart")
            id = e["id"];
    return id;
}

// The events of start `id` (restart, nofix, fix), once its fix line is
// written: the simulator writes it just after the epoch that the test may
// already have read.
std::vector<nlohmann::json> EventsOf(const std::string& path, int id)
{
    std::vector<nlohmann::json> mine;
    for (int attempt = 0; attempt < 100; ++attempt) {
        mine.clear();
        for (const auto& e : ReadTruth(path))
            if (e.contains("id") && e["id"] == id)
                mine.push_back(e);
        if (!mine.empty() && mine.back()["event"] == "fix")
            return mine;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return mine;
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using SimModuleTest = SimFixture;

TEST_F(SimModuleTest, AnswersTheAtDialogueOfEachModel)
{
    struct Row {
        const char* model;
        const char* command;
        std::string reply;
    };
    const std::vector<Row> rows = {
        {"RX10", "AT", kOk},
        {"RX10", "AT+CGPSSTATUS?", "\r\n+CGPSSTATUS: Location Unknown\r\n" + kOk},
        {"RX10", "AT+CGPSPWR=1", kOk},
        {"RX10", "AT+CGPSRST=0", kOk},
        {"RX10", "AT+CGPSRST=1", kOk},
        {"RX10", "AT+CGPSSTATUS?", "\r\n+CGPSSTATUS: Location Not Fix\r\n" + kOk},
        {"RX10", "at", kOk},
        {"RX10", "AT+MPOWER=5,1", kError},
        {"RX10", "AT+CGPSOUT=1", kError},
        {"RX20MCU", "AT", kOk},
        {"RX20MCU", "AT+MPOWER=5,1", kOk},
        {"RX20MCU", "AT+CGPSPWR=1", kError},
        {"RX20MCU", "AT+CGPSRST=0", kError},
        {"Other", "AT", kOk},
        {"Other", "AT+CGPSRST=0", kOk},
        {"Other", "AT+CGPSPWR=1", kError},
        {"Other", "AT+MPOWER=5,1", kError},
    };
    std::string model;
    std::unique_ptr<Pty> main;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.model) + " " + row.command);
        if (model != row.model) {
            model = row.model;
            main.reset();
            const auto ports = Start({"--model", model, "--ttff-cold", "100"});
            ASSERT_TRUE(ports.count("main"));
            main = std::make_unique<Pty>(ports.at("main"));
        }
        EXPECT_EQ(Ask(*main, row.command), row.reply);
    }
}

TEST_F(SimModuleTest, StreamsNmeaOnlyOnceItsGpsPartIsPoweredOn)
{
    struct Row {
        const char* model;
        const char* powerOn; // empty: powered from the start
        const char* powerOff;
    };
    const Row rows[] = {
        {"RX10", "AT+CGPSPWR=1", "AT+CGPSPWR=0"},
        {"RX20MCU", "AT+MPOWER=5,1", "AT+MPOWER=5,0"},
        {"RX20", "", ""},
        {"Other", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        const auto ports = Start({"--model", row.model, "--time-scale", "20"});
        EXPECT_EQ(ports.count("main"), std::string(row.model) == "RX20" ? 0u : 1u);
        Pty gps(ports.at("gps"));
        if (*row.powerOn) {
            // At 20 epochs a second, half a second without a sentence means off.
            EXPECT_EQ(gps.ReadFor(500ms), "");
            Pty main(ports.at("main"));
            EXPECT_EQ(Ask(main, row.powerOn), kOk);
            EXPECT_TRUE(gps.WaitFor(NmeaCheck::IsGga, 3s));
            EXPECT_EQ(Ask(main, row.powerOff), kOk);
            gps.ReadFor(100ms);
            EXPECT_EQ(gps.ReadFor(500ms), "");
        } else {
            EXPECT_TRUE(gps.WaitFor(NmeaCheck::IsGga, 3s));
        }
    }
}

TEST_F(SimModuleTest, SendsEpochsOfValidSentencesFromAMovingSky)
{
    const auto ports = Start({"--model", "RX20", "--time-scale", "50"});
    Pty gps(ports.at("gps"));
    // The station's GPS-port probe is heard and ignored.
    gps.Send("AT\r\n");
    ASSERT_TRUE(gps.WaitFor(Fixed, 5s));

    std::vector<std::string> epoch{};
    std::map<int, std::set<int>> cn0ByPrn;
    int epochs = 0;
    auto check = [&](const std::vector<std::string>& e) {
        ASSERT_GE(e.size(), 4u);
        EXPECT_EQ(NmeaCheck::Name(e.front()), "GGA");
        EXPECT_EQ(NmeaCheck::Name(e[1]), "GSA");
        EXPECT_EQ(NmeaCheck::Name(e.back()), "RMC");
        const std::size_t gsvCount = e.size() - 3;
        EXPECT_GE(gsvCount, 1u);
        EXPECT_LE(gsvCount, 3u);
        int inView = 0;
        for (std::size_t m = 0; m < gsvCount; ++m) {
            const auto f = NmeaCheck::Fields(e[2 + m]);
            EXPECT_EQ(f[0], "GPGSV");
            EXPECT_EQ(std::stoul(f[1]), gsvCount);
            EXPECT_EQ(std::stoul(f[2]), m + 1);
            inView = std::stoi(f[3]);
            for (std::size_t k = 4; k + 3 < f.size(); k += 4) {
                const int el = std::stoi(f[k + 1]);
                const int az = std::stoi(f[k + 2]);
                EXPECT_GE(el, 5);
                EXPECT_LE(el, 90);
                EXPECT_GE(az, 0);
                EXPECT_LT(az, 360);
                ASSERT_FALSE(f[k + 3].empty()) << e[2 + m];
                const int cn0 = std::stoi(f[k + 3]);
                EXPECT_GE(cn0, 30);
                EXPECT_LE(cn0, 48);
                cn0ByPrn[std::stoi(f[k])].insert(cn0);
            }
        }
        EXPECT_GE(inView, 4);
        EXPECT_LE(inView, 12);
        const auto gga = NmeaCheck::Fields(e.front());
        const auto gsa = NmeaCheck::Fields(e[1]);
        int used = 0;
        for (int i = 3; i < 15; ++i)
            used += gsa[static_cast<std::size_t>(i)].empty() ? 0 : 1;
        EXPECT_EQ(std::stoi(gga[7]), used);
        EXPECT_EQ(NmeaCheck::Fields(e.back())[2], "A");
        ++epochs;
    };
    while (epochs < 30) {
        const auto line = gps.NextLine(2s);
        ASSERT_TRUE(line);
        EXPECT_TRUE(NmeaCheck::ChecksumOk(line->text)) << line->text;
        if (NmeaCheck::IsGga(line->text) && !epoch.empty()) {
            check(epoch);
            epoch.clear();
        }
        if (epoch.empty() && !NmeaCheck::IsGga(line->text))
            continue;
        epoch.push_back(line->text);
    }
    // Noise: a satellite's C/N0 does not stand still from epoch to epoch.
    std::size_t mostValues = 0;
    for (const auto& [prn, values] : cn0ByPrn)
        mostValues = std::max(mostValues, values.size());
    EXPECT_GT(mostValues, 1u);
}

// A restart sentence whose checksum is below 0x10, so that "%x" gives one
// digit: the station's sentence with a positive Y, whose checksum is 0x05.
std::string OneDigitChecksumRestart()
{
    const std::string body = "PSRF101,-2686700,4304200,3851624,96000,497260,921,12,4";
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%x\r\n", NmeaChecksum(body));
    return "$" + body + tail;
}

struct RestartRow {
    const char* name;
    const char* port; // "gps" or "main"
    std::string text;
    const char* kind;   // expected kind, or "" when no restart may happen
    const char* source;
};

TEST_F(SimModuleTest, RestartLosesTheFixAtOnceAndRegainsItWithinTheDrawnTtff)
{
    const std::vector<RestartRow> rows = {
        {"hot sentence, lower-case checksum, doubled line end", "gps", kRestartHead + "1*2d\r\n\r\n", "hot", "PSRF101"},
        {"warm sentence, upper-case checksum", "gps", kRestartHead + "2*2E\r\n", "warm", "PSRF101"},
        {"cold sentence", "gps", kRestartHead + "4*28\r\n", "cold", "PSRF101"},
        {"one-digit checksum", "gps", OneDigitChecksumRestart(), "cold", "PSRF101"},
        {"AT cold start", "main", "AT+CGPSRST=0\r\n", "cold", "AT+CGPSRST"},
        {"AT warm start", "main", "AT+CGPSRST=1\r\n", "warm", "AT+CGPSRST"},
        {"wrong checksum is ignored", "gps", kRestartHead + "4*29\r\n", "", ""},
        {"no checksum is ignored", "gps", kRestartHead + "4\r\n", "", ""},
        {"reset mode 0 is ignored", "gps", kRestartHead + "0*2c\r\n", "", ""},
    };
    constexpr double kScale = 40;
    const struct {
        const char* kind;
        double min, max;
    } ranges[] = {{"hot", 1, 2}, {"warm", 25, 32}, {"cold", 30, 40}};
    const std::string truth = (m_dir / "truth.jsonl").string();
    const auto ports = Start({"--model", "Other", "--time-scale", "40", "--truth", truth});
    Pty gps(ports.at("gps"));
    Pty main(ports.at("main"));

    for (const RestartRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(gps.WaitFor(Fixed, 5s));
        const int idBefore = LastRestartId(ReadTruth(truth));
        (std::string(row.port) == "gps" ? gps : main).Send(row.text);
        if (!*row.kind) {
            // 20 epochs at 40 a second: any of them would show a lost fix.
            EXPECT_FALSE(gps.WaitFor(NotFixed, 500ms));
            EXPECT_EQ(LastRestartId(ReadTruth(truth)), idBefore);
            continue;
        }
        // Generous bounds throughout: the machine is shared and loaded.
        const auto lost = gps.WaitFor(NotFixed, 1s);
        ASSERT_TRUE(lost);
        const auto back = gps.WaitFor(Fixed, 5s);
        ASSERT_TRUE(back);
        const double seen = std::chrono::duration<double>(back->arrived - lost->arrived).count();
        double min = 0;
        double max = 0;
        for (const auto& r : ranges)
            if (std::string(r.kind) == row.kind)
                min = r.min / kScale, max = r.max / kScale;
        EXPECT_GE(seen, min - 0.05);
        EXPECT_LE(seen, max + 1.0);

        const auto events = EventsOf(truth, idBefore + 1);
        ASSERT_EQ(events.size(), 3u);
        const auto& restart = events[0];
        EXPECT_EQ(restart["event"], "restart");
        EXPECT_EQ(restart["kind"], row.kind);
        EXPECT_EQ(restart["source"], row.source);
        EXPECT_GE(restart["ttff"].get<double>(), min * kScale);
        EXPECT_LE(restart["ttff"].get<double>(), max * kScale);
        EXPECT_NEAR(seen, restart["ttff_real"].get<double>(), 0.5);
    }
}

TEST_F(SimModuleTest, TruthLogGivesTheFixLossToFixIntervalOfEveryRestart)
{
    const std::string truth = (m_dir / "truth.jsonl").string();
    const auto ports = Start({"--model", "RX20", "--time-scale", "10", "--ttff-hot", "3", "--ttff-warm", "2-4",
                              "--ttff-cold", "5", "--truth", truth});
    Pty gps(ports.at("gps"));
    std::vector<double> fixArrivals;
    for (const char* mode : {"4*28", "2*2e", "1*2d"}) {
        ASSERT_TRUE(gps.WaitFor(Fixed, 5s));
        gps.Send(kRestartHead + mode + "\r\n");
        ASSERT_TRUE(gps.WaitFor(NotFixed, 1s));
        const auto back = gps.WaitFor(Fixed, 5s);
        ASSERT_TRUE(back);
        fixArrivals.push_back(std::chrono::duration<double>(back->arrived.time_since_epoch()).count());
    }
    std::vector<nlohmann::json> events;
    // power-on, then three restarts; each gives restart, nofix, fix.
    for (int id = 1; id <= 4; ++id)
        for (auto& e : EventsOf(truth, id))
            events.push_back(e);
    ASSERT_EQ(events.size(), 12u);
    const char* kinds[] = {"hot", "cold", "warm", "hot"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& restart = events[3 * i];
        const auto& nofix = events[3 * i + 1];
        const auto& fix = events[3 * i + 2];
        EXPECT_EQ(restart["event"], "restart");
        EXPECT_EQ(nofix["event"], "nofix");
        EXPECT_EQ(fix["event"], "fix");
        EXPECT_EQ(restart["id"], i + 1);
        EXPECT_EQ(nofix["id"], i + 1);
        EXPECT_EQ(fix["id"], i + 1);
        EXPECT_EQ(restart["kind"], kinds[i]);
        const double t0 = restart["t"], t1 = nofix["t"], t2 = fix["t"];
        const double ttffReal = restart["ttff_real"];
        EXPECT_NEAR(ttffReal, restart["ttff"].get<double>() / 10, 1e-9);
        EXPECT_NEAR(fix["interval"].get<double>(), t2 - t1, 2e-6);
        // The fix never comes early; it may come late only by scheduling delay.
        EXPECT_GE(t2 - t0, ttffReal - 1e-3);
        EXPECT_LE(t2 - t0, ttffReal + 0.5);
        EXPECT_LE(t1 - t0, 0.5);
        if (i > 0) {
            // The log's clock is the monotonic clock of every process.
            EXPECT_NEAR(t2, fixArrivals[i - 1], 0.5);
        }
    }
    EXPECT_DOUBLE_EQ(events[3]["ttff"].get<double>(), 5.0);
    EXPECT_DOUBLE_EQ(events[9]["ttff"].get<double>(), 3.0);
    EXPECT_GE(events[6]["ttff"].get<double>(), 2.0);
    EXPECT_LE(events[6]["ttff"].get<double>(), 4.0);
    EXPECT_LT(Now() - events.back()["t"].get<double>(), 60.0);
}

// The record of the GPS port is what the soak compares the station's log
// with: every byte a reader got must be in it, in order, and a line paced at
// a baud rate must carry no more than that rate allows.
TEST_F(SimModuleTest, SentLogHoldsWhatTheGpsPortCarriedAndABaudRateBoundsIt)
{
    struct Row {
        const char* name;
        std::vector<std::string> args;
        double bytesPerSecond; // 0: no bound
    };
    const std::vector<Row> rows = {
        {"unpaced", {"--rate", "20"}, 0},
        {"50 epochs a second offered to a 9600-baud line", {"--rate", "50", "--baud", "9600"}, 960},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = (m_dir / ("sent-" + std::to_string(index++))).string();
        std::vector<std::string> args = row.args;
        args.insert(args.end(), {"--model", "RX10", "--sent-log", path});
        const auto start = std::chrono::steady_clock::now();
        auto ports = Start(args);
        std::string read;
        {
            Pty gps(ports["gps"]);
            Pty main(ports["main"]);
            ASSERT_EQ(Ask(main, "AT+CGPSPWR=1"), kOk);
            read = gps.ReadFor(1500ms);
        }
        ASSERT_EQ(m_sim->Terminate(), 0);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        std::ifstream in(path, std::ios::binary);
        const std::string sent(std::istreambuf_iterator<char>(in), {});
        EXPECT_FALSE(read.empty());
        ASSERT_GE(sent.size(), read.size());
        EXPECT_EQ(sent.substr(0, read.size()), read);
        // An upper bound only: a loaded machine sends less, never more.
        if (row.bytesPerSecond > 0) {
            EXPECT_LE(static_cast<double>(sent.size()), row.bytesPerSecond * elapsed + vantrel::sim::LinePacer::kBurst);
        }
    }
}

} // namespace
} // namespace vantrel::simtest
