// The runner stand-in, started as the station starts Bat/gps50 and Bat/gps51,
// writing through a null-modem pair to the port the station reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sim/NmeaCheck.h"
#include "sim/SimFixture.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::simtest {
namespace {

// Keeps one null-modem pair running during each test: the runner is configured to write to
// pair0.a, and the test reads pair0.b in the station's place.
class RunnerTest : public SimFixture {
protected:
    void SetUp() override
    {
        m_sim = std::make_unique<SimProcess>(SimProcess::Executable(),
                                             std::vector<std::string>{"pair", "--json"}, DeviceMap());
        m_pair = m_sim->ReadPorts();
        ASSERT_EQ(m_pair.size(), 2u) << m_sim->Stderr();
        fs::create_directories(m_dir / "Bat");
        // Both names lead to the same executable. Called as gps50 or gps51 it takes the runner's
        // arguments directly; under its own name it needs the word "runner" first, as the last row
        // of the next test shows.
        fs::create_symlink(SimProcess::Executable(), (m_dir / "Bat/gps50").string());
        fs::create_symlink(SimProcess::Executable(), (m_dir / "Bat/gps51").string());
    }

    // The configuration as the station leaves it: XML around, the four keys
    // in quotes, and keys of the stand-in's own.
    void WriteConfig(const std::string& name, const std::string& nmeaPort)
    {
        std::ofstream out(m_dir / name);
        // acNmeaPort comes again under [OTHER] with a value that is no port, so reading past the
        // end of [CONFIG] would break the run. TimeScale 20 sets the pace the tests wait for: 40
        // module seconds pass in 2 s.
        out << "<?xml version=\"1.0\"?>\n<glgps>\n[CONFIG]\n"
            << "acPortName=\"COM3\"\n"
            << "acNmeaPort=\"" << nmeaPort << ":115200\"\n"
            << "FrqPlan=\"FRQ_PLAN_16_8MHZ_2PPM\"\n"
            << "RfType=\"GL_RF_BARRACUDA_EXT_LNA\"\n"
            << "TimeScale=\"20\"\n"
            << "Truth=\"" << (m_dir / "truth.jsonl").string() << "\"\n"
            << "[OTHER]\nacNmeaPort=\"not this one\"\n</glgps>\n";
    }

    std::map<std::string, std::string> m_pair;
};

TEST_F(RunnerTest, StartsTheChipByItsModeWordAndReportsItsOwnTtff)
{
    struct Row {
        const char* program; // relative to the station's folder
        std::vector<std::string> args;
        const char* kind;
        double min, max; // module seconds
    };
    // The limits are module seconds, not time on the test's clock. "Periodic" names no kind of
    // start and must give a hot one.
    const std::vector<Row> rows = {
        {"Bat/gps50", {"Bat/gpsconfig50.xml", "Cold_Starts"}, "cold", 30, 40},
        {"Bat/gps51", {"Bat/gpsconfig50.xml", "Warm_Starts"}, "warm", 25, 32},
        {"Bat/gps50", {"Bat/gpsconfig50.xml", "Hot_Starts"}, "hot", 1, 2},
        {"Bat/gps50", {"Bat/gpsconfig50.xml", "Periodic"}, "hot", 1, 2},
        {"vantrel-sim", {"runner", "Bat/gpsconfig50.xml", "Cold_Starts"}, "cold", 30, 40},
    };
    WriteConfig("Bat/gpsconfig50.xml", m_pair.at("pair0.a"));
    Pty station(m_pair.at("pair0.b"));
    int runs = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.program) + " " + row.args.back());
        const std::string program =
            std::string(row.program) == "vantrel-sim" ? SimProcess::Executable() : (m_dir / row.program).string();
        SimProcess runner(program, row.args, DeviceMap(), m_dir.Path());
        ++runs;
        // Generous bounds: the machine is shared; at time scale 20 the
        // slowest start fixes within 2 s.
        const auto noFix = station.WaitFor(
            [](const std::string& s) { return NmeaCheck::IsGga(s) && NmeaCheck::GgaQuality(s) == 0; }, 5s);
        ASSERT_TRUE(noFix) << runner.Stderr();
        const auto report = station.WaitFor([](const std::string& s) { return s.rfind("$PGLOR,FIX,", 0) == 0; }, 5s);
        ASSERT_TRUE(report);
        EXPECT_TRUE(NmeaCheck::ChecksumOk(report->text)) << report->text;
        // "$PGLOR,FIX,34.5*hh" splits into "PGLOR", "FIX" and "34.5", so [2] is the time.
        const double chipTtff = std::stod(NmeaCheck::Fields(report->text)[2]);
        EXPECT_GE(chipTtff, row.min - 0.05);
        EXPECT_LE(chipTtff, row.max + 0.05);
        const auto fixed = station.WaitFor(
            [](const std::string& s) { return NmeaCheck::IsGga(s) && NmeaCheck::GgaQuality(s) == 1; }, 2s);
        EXPECT_TRUE(fixed);
        // At time scale 20, 300 ms cover 6 module seconds in which a second report would show.
        EXPECT_FALSE(station.WaitFor([](const std::string& s) { return s.rfind("$PGLOR", 0) == 0; }, 300ms))
            << "the chip reports its fix once per start";

        const auto stopAsked = std::chrono::steady_clock::now();
        EXPECT_EQ(runner.Terminate(5s), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - stopAsked, 2s);

        // Every process appends its start to the one truth log.
        std::ifstream truth(m_dir / "truth.jsonl");
        // The log is not cleared between rows: after the third run it must hold three restart
        // events, the last of them from this run. Events of other kinds are passed over.
        std::vector<nlohmann::json> restarts;
        for (std::string line; std::getline(truth, line);) {
            const auto event = nlohmann::json::parse(line);
            if (event["event"] == "restart")
                restarts.push_back(event);
        }
        ASSERT_EQ(restarts.size(), static_cast<std::size_t>(runs));
        EXPECT_EQ(restarts.back()["kind"], row.kind);
        EXPECT_EQ(restarts.back()["source"], "runner " + row.args.back());
        // Rounding to one decimal is off by up to 0.05; 0.051 covers that and a little
        // floating-point error.
        EXPECT_NEAR(restarts.back()["ttff"].get<double>(), chipTtff, 0.051);
        // Takes in what the ended runner had still sent, so the next row's waits do not match old
        // sentences.
        station.ReadFor(50ms);
    }
}

TEST_F(RunnerTest, FailsWithAClearMessageWhenItsConfigurationOrPortIsMissing)
{
    struct Row {
        const char* name;
        std::string config; // "" : no file
        std::vector<std::string> args;
        const char* message;
    };
    // Each row leaves out one thing the runner needs and names a piece of the message that must
    // say so. A port name without a folder is expected under /dev, as the ttyNOSUCHPORT row shows.
    const std::vector<Row> rows = {
        {"no configuration file", "", {"Bat/gpsconfig50.xml", "Periodic"}, "cannot be read"},
        {"no CONFIG section", "[OTHER]\nacNmeaPort=\"x\"\n", {"Bat/gpsconfig50.xml", "Periodic"},
         "has no [CONFIG] section"},
        {"no NMEA port", "[CONFIG]\nacPortName=\"COM3\"\n", {"Bat/gpsconfig50.xml", "Periodic"},
         "has no acNmeaPort"},
        {"no chip port", "[CONFIG]\nacNmeaPort=\"COM21:115200\"\n", {"Bat/gpsconfig50.xml", "Periodic"},
         "has no acPortName"},
        {"NMEA port missing", "[CONFIG]\nacPortName=\"COM3\"\nacNmeaPort=\"ttyNOSUCHPORT:115200\"\n",
         {"Bat/gpsconfig50.xml", "Periodic"}, "/dev/ttyNOSUCHPORT cannot be opened"},
        {"mode word missing", "[CONFIG]\n", {"Bat/gpsconfig50.xml"}, "mode"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The file of the row before must go, or a row without a configuration would find it;
        // remove accepts that there is none.
        fs::remove(m_dir / "Bat/gpsconfig50.xml");
        if (!row.config.empty())
            std::ofstream(m_dir / "Bat/gpsconfig50.xml") << row.config;
        SimProcess runner((m_dir / "Bat/gps50").string(), row.args, DeviceMap(), m_dir.Path());
        EXPECT_NE(runner.Wait(10s), 0);
        EXPECT_NE(runner.Stderr().find(row.message), std::string::npos) << runner.Stderr();
    }
}

} // namespace
} // namespace vantrel::simtest
