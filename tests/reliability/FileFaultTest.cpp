// log.txt on a device that reports no space, and Config.ini unreadable,
// unwritable or full of garbage: the station neither crashes nor hangs.
#include "StationFaultFixture.h"
#include "support/CVantrelDlgTestPeer.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

using FileFaultTest = StationFaultFixture;

TEST_F(FileFaultTest, FullDiskUnderLogEndsTheRunAndStopAndRunStaySafe)
{
    fs::create_symlink("/dev/full", "log.txt");
    MakeStation();
    const auto ports = StartSim({"--model", "RX20", "--rate", "10"});
    UseGpsOnly(ports.at("gps"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        Dlg().UserCommand(ID_TOOLBAR_RUN);
        // The first read the loop logs fails: the run ends like a failed
        // bring-up step, its ports closed, the log still marked open.
        ASSERT_TRUE(ServeUntil([this] { return Dlg().WorkerEnded(); })) << Status();
        EXPECT_FALSE(Dlg().Reading());
        EXPECT_FALSE(Dlg().Running());
        EXPECT_FALSE(Dlg().Ports()[0].IsOpen());
        EXPECT_TRUE(Dlg().LogOpen());
        EXPECT_NE(Status().find("[INFO:] GPS NMEA output pass!"), std::string::npos) << Status();
        EXPECT_TRUE(Stop());
    }
}

TEST_F(FileFaultTest, BadConfigIniGivesTheDefaultsAndTheStationRuns)
{
    struct Row {
        const char* name;
        std::function<void()> make;
    };
    const std::vector<Row> rows = {
        // A directory can be neither read nor replaced as a file, even by root.
        {"unreadable and unwritable", [] { fs::create_directory("Config.ini"); }},
        {"garbage",
         [] {
             WriteFileBytes("Config.ini", std::string("\xff\xfe[Setting\0]\n[Setting]\nModel=abc\nLBaudrate=-\x01\n"
                                                      "FixTimeout==\n\n[\n=\n\r\r\r",
                                                      62));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all("Config.ini");
        fs::remove("log.txt");
        row.make();
        MakeStation();
        const SET& set = *Dlg().Settings();
        EXPECT_EQ(set.m_nModel, 0);
        EXPECT_EQ(set.m_nRfType, 0);
        EXPECT_EQ(CVantrelDlgTestPeer(Dlg()).JobId(), "Periodic");

        const auto ports = StartSim({"--model", "RX20", "--rate", "10"});
        UseGpsOnly(ports.at("gps"));
        EXPECT_TRUE(Run()) << Status();
        EXPECT_TRUE(Stop());
        station.reset();
    }
    EXPECT_TRUE(fs::is_directory("Config.ini") || fs::is_regular_file("Config.ini"));
}

} // namespace
