// log.txt on a device that reports no space, and Config.ini unreadable,
// unwritable or full of garbage: the station neither crashes nor hangs.
#include "StationFaultFixture.h"
#include "stats/TrialCsv.h"
#include "stats/TtffReportFile.h"
#include "support/CVantrelDlgTestPeer.h"
#include "support/FileSizeLimit.h"

#include <filesystem>
#include <functional>

#include <sys/stat.h>

using vantrel::FileSizeLimit;
using vantrel::TrialCsv;
using vantrel::TrialRecord;
using vantrel::TtffReport;
using vantrel::TtffReportFile;
using vantrel::WriteFileBytes;

namespace fs = std::filesystem;

namespace {

using FileFaultTest = StationFaultFixture;

TEST_F(FileFaultTest, FullDiskUnderLogEndsTheRunAndStopAndRunStaySafe)
{
    constexpr rlim_t kFull = 1024 * 1024;
    WriteFileBytes("log.txt", std::string(kFull, 'x'));
    const auto ports = StartSim({"--model", "RX20", "--rate", "10"});
    // The simulator is started first: it must not inherit the limit.
    const FileSizeLimit full(kFull);
    MakeStation();
    UseGpsOnly(ports.at("gps"));
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run + 1));
        Dlg().UserCommand(ID_TOOLBAR_RUN);
        // The first read the loop logs fails: the run ends like a failed
        // bring-up step, its ports closed, the log still marked open.
        ASSERT_TRUE(ServeUntil([this] { return Dlg().Station().WorkerEnded(); })) << Status();
        EXPECT_FALSE(Dlg().Station().Reading());
        EXPECT_FALSE(Dlg().Station().Running());
        EXPECT_FALSE(Dlg().Station().Ports()[0].IsOpen());
        EXPECT_TRUE(Dlg().Station().LogOpen());
        EXPECT_NE(Status().find("[INFO:] GPS NMEA output pass!"), std::string::npos) << Status();
        EXPECT_TRUE(Stop());
    }
}

TEST_F(FileFaultTest, SpecialFilesInPlaceOfTheStationsFilesAreRefusedAtOnce)
{
    // A FIFO without a writer would block an open for reading for ever, and
    // one without a reader an open for writing.
    ASSERT_EQ(::mkfifo("log.txt", 0600), 0);
    ASSERT_EQ(::mkfifo("ttff.csv", 0600), 0);
    MakeStation();
    EXPECT_FALSE(Dlg().Station().LogOpen());
    EXPECT_NE(Status().find("[FAIL:] log.txt cannot be written, nothing read is logged: log.txt: a FIFO, not a regular "
                            "file"),
              std::string::npos)
        << Status();
    TrialRecord record;
    EXPECT_FALSE(TrialCsv::Append("ttff.csv", record));
    EXPECT_THROW(TrialCsv::ReadFile("ttff.csv"), std::runtime_error);
    fs::create_directory("report.json");
    EXPECT_THROW(TtffReportFile::Write("report.json", TtffReport({record}, {})), std::runtime_error);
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

// Every trial would be booked as a timeout at once: the default takes its
// place, and the window says so once however often the file is read again.
TEST_F(FileFaultTest, AZeroTimeLimitInConfigIniGivesTheDefaultToldOnce)
{
    WriteFileBytes("Config.ini", "[Setting]\r\nFixTimeout=0\r\n");
    MakeStation();
    EXPECT_EQ(Dlg().GetDlgItemText(IDC_TIMELIMIT), "45");
    // The settings dialog reads the file again when it opens.
    station->Host().ScriptModal(IDD_SET, [](CDialog&) { return IDCANCEL; });
    Dlg().UserCommand(ID_TOOLBAR_SETUP);
    const std::string told = "[INFO] FixTimeout=0 in Config.ini is outside 1 to 86400 s; the default of 45 s is used";
    EXPECT_NE(Status().find(told), std::string::npos) << Status();
    EXPECT_EQ(Status().find(told), Status().rfind(told)) << Status();
}

} // namespace
