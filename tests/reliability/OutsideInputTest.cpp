// Values from outside (Config.ini, the command line, port names) stay data:
// the runner gets them as plain arguments without a shell, they add no line
// or section to a file the station writes, and a port name opens exactly
// that device and creates nothing.
#include "StationFaultFixture.h"
#include "support/Pty.h"

#include <filesystem>

using vantrel::ModelIndex;
using vantrel::Pty;
using vantrel::ReadFileBytes;
using vantrel::SettingsOverlay;
using vantrel::WriteFileBytes;

namespace fs = std::filesystem;

namespace {

using OutsideInputTest = StationFaultFixture;

// Text that a shell would run: if any of it ran, a file "injected-N" appears.
const std::string kShellText = "Periodic; touch injected-1 && $(touch injected-2) `touch injected-3` | touch injected-4";

bool AnythingInjected()
{
    for (int i = 1; i <= 4; ++i) {
        if (fs::exists("injected-" + std::to_string(i)))
            return true;
    }
    return false;
}

TEST_F(OutsideInputTest, RunnerGetsTheJobIdAsOneArgumentWithoutAShell)
{
    WriteFileBytes("Config.ini", "[Setting]\r\nJobID=" + kShellText + "\r\n");
    // The stand-in writes its argument count and arguments, one per line,
    // and hangs, so the run fails its wait for NMEA.
    fs::create_directory("Bat");
    WriteFileBytes("Bat/gps50", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > runner.args\nexec sleep 600\n");
    fs::permissions("Bat/gps50", fs::perms::owner_all);
    const auto pair = StartSim({"pair"});
    ASSERT_EQ(pair.size(), 2u) << sim->Stderr();
    const Pty mainPort;
    MakeStation();
    UseRx30(pair, mainPort.Path());

    EXPECT_FALSE(Run()) << Status();
    ASSERT_TRUE(ServeUntil([this] { return Dlg().Station().WorkerEnded(); })) << "the failed run did not end";
    EXPECT_EQ(ReadFileBytes("runner.args"), "2\nBat/gpsconfig50.xml\n" + kShellText + "\n");
    EXPECT_FALSE(AnythingInjected());
    station.reset();
}

TEST_F(OutsideInputTest, PortNamesAddNoLineOrSectionToConfigIniOrTheRunnerConfig)
{
    const std::vector<std::string> names = {
        "/dev/ttyS1\r\n[Injected]\r\nJobID=evil",
        "/dev/ttyS1\n[Injected]\nacPortName=evil",
        "/dev/ttyS1\rJobID=evil",
        std::string("/dev/ttyS1\0[Injected]", 22),
    };
    fs::create_directory("Bat");
    for (const std::string& name : names) {
        SCOPED_TRACE(testing::PrintToString(name));
        fs::remove("Config.ini");
        fs::remove("Bat/gpsconfig50.xml");
        MakeStation();
        // The window saves what it is given; a command-line station would not.
        Dlg().Station().SetSettingsSaved(true);
        SettingsOverlay settings;
        settings.model = ModelIndex("RX30");
        settings.gps = name;
        settings.main = name;
        settings.pair = name;
        settings.rfType = 0;
        station->ApplySettings(settings);
        Dlg().Station().WriteRunnerConfig();
        station.reset();

        for (const char* file : {"Config.ini", "Bat/gpsconfig50.xml"}) {
            const std::string text = ReadFileBytes(file);
            SCOPED_TRACE(file);
            EXPECT_EQ(text.find("Injected"), std::string::npos) << text;
            EXPECT_EQ(text.find("evil"), std::string::npos) << text;
            EXPECT_EQ(text.find('\0'), std::string::npos);
        }
        // What can be stored is: the model and the keys the runner needs.
        EXPECT_NE(ReadFileBytes("Config.ini").find("Model=3"), std::string::npos);
        EXPECT_NE(ReadFileBytes("Bat/gpsconfig50.xml").find("RfType="), std::string::npos);
    }
}

TEST_F(OutsideInputTest, PortNameOpensExactlyThatDeviceAndCreatesNothing)
{
    const std::vector<std::string> names = {
        "ttyS0; touch injected-1",
        "$(touch injected-2)",
        (workDir.Path() / "not-yet-a-port").string(),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        MakeStation();
        UseGpsOnly(name);
        EXPECT_FALSE(Run()) << Status();
        EXPECT_NE(Status().find("[INFO] " + name + ": "), std::string::npos) << Status();
        ASSERT_TRUE(ServeUntil([this] { return Dlg().Station().WorkerEnded(); }));
        station.reset();
    }
    EXPECT_FALSE(AnythingInjected());
    EXPECT_FALSE(fs::exists(workDir.Path() / "not-yet-a-port"));
}

} // namespace
