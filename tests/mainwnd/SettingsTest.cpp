#include "res/resource.h"
#include "tests/mainwnd/MainWindowFixture.h"
#include "support/CVantrelDlgTestPeer.h"

#include <filesystem>

#include <sys/inotify.h>
#include <unistd.h>

using vantrel::ReadFileBytes;
using vantrel::WriteFileBytes;

namespace {

class Settings : public MainWindowFixture {};

TEST_F(Settings, AMissingFileGivesEveryDefault)
{
    Start();
    const SET& set = *dlg->Settings();
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).TestTimes(), 1);
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).TimeLimit(), 45);
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).StartType(), 2);
    EXPECT_EQ(set.m_nGpsComIndex, 0);
    EXPECT_EQ(set.m_nMainComIndex, 1);
    EXPECT_EQ(set.m_nPairComIndex, 2);
    EXPECT_EQ(set.m_nGpsBaudIndex, 0);
    EXPECT_EQ(set.m_nMainBaudIndex, 0);
    EXPECT_EQ(set.m_nGpsBaud, 115200);
    EXPECT_EQ(set.m_nMainBaud, 115200);
    EXPECT_EQ(set.m_nModel, 0);
    EXPECT_EQ(set.m_nRfType, 0);
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).SaveLog(), 1);
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).JobId(), "Periodic");
}

TEST_F(Settings, TheFirstSaveWritesTheTwelveKeysInOrderThenThePortNames)
{
    Start();
    Close();
    // Model 0 has no third start type, so the stored 2 selects nothing: -1.
    EXPECT_EQ(ReadFileBytes("Config.ini"),
              "[Setting]\r\nFixTimeout=45\r\nStarttype=-1\r\nModel=0\r\nRftype=0\r\nDCOM1=0\r\nDCOM2=1\r\nDCOM3=2\r\n"
              "BRLindex=0\r\nBRRindex=0\r\nLBaudrate=115200\r\nRBaudrate=115200\r\nCKLog=1\r\n"
              "GpsComName=\r\nMainComName=\r\nPairComName=\r\n");
}

// A save is one new file renamed over Config.ini, not one per key: a reader
// never sees a half-saved set, and the disk is synced once.
TEST_F(Settings, ASaveRewritesTheFileOnce)
{
    WriteFileBytes("Config.ini", "[Setting]\r\nModel=1\r\n");
    Start();
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, ".", IN_MOVED_TO), 0);
    dlg->SaveSettings();
    int renames = 0;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            renames += event->len > 0 && std::string(event->name) == "Config.ini";
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(renames, 1);
}

// Config.ini that cannot be replaced (here a directory of that name, which
// stops root too, unlike a read-only folder): the status pane says so once,
// however often the settings are saved, and again after a save succeeded.
TEST_F(Settings, AnUnreadableFileIsToldAndItsDefaultsAreUsed)
{
    WriteFileBytes("Config.ini", "[Setting]\r\nTestTimes=9\r\n" + std::string(2 * 1024 * 1024, ';'));
    Start();
    const std::string status = dlg->GetDlgItemText(IDC_STATUS);
    EXPECT_NE(status.find("[INFO] Config.ini could not be read, the defaults are used: larger than 1024 KiB"),
              std::string::npos)
        << status;
    EXPECT_EQ(dlg->GetDlgItemText(IDC_TESTTIMES), "1");
    Close();
}

TEST_F(Settings, AFailedSaveIsToldOnceInTheStatusPane)
{
    Start();
    std::filesystem::create_directory("Config.ini");
    dlg->SaveSettings();
    dlg->SaveSettings();
    const std::string failure = "[FAIL] Config.ini could not be saved: ";
    const auto count = [&] {
        const std::string status = dlg->GetDlgItemText(IDC_STATUS);
        std::size_t n = 0;
        for (std::size_t at = status.find(failure); at != std::string::npos; at = status.find(failure, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(), 1u) << dlg->GetDlgItemText(IDC_STATUS);
    std::filesystem::remove("Config.ini");
    dlg->SaveSettings();
    std::filesystem::remove("Config.ini");
    std::filesystem::create_directory("Config.ini");
    dlg->SaveSettings();
    EXPECT_EQ(count(), 2u) << dlg->GetDlgItemText(IDC_STATUS);
    Close();
    std::filesystem::remove("Config.ini");
}

// Config.ini saved by an editor that marks its files as UTF-8: read as
// usual, and saved with the mark and without a second [Setting] section.
TEST_F(Settings, AFileWithAByteOrderMarkLoadsAndKeepsItsMark)
{
    WriteFileBytes("Config.ini", "\xEF\xBB\xBF[Setting]\r\nFixTimeout=60\r\nModel=3\r\n");
    Start();
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).TimeLimit(), 60);
    EXPECT_EQ(dlg->Settings()->m_nModel, 3);
    Close();
    const std::string config = ReadFileBytes("Config.ini");
    EXPECT_EQ(config.rfind("\xEF\xBB\xBF[Setting]\r\nFixTimeout=60\r\n", 0), 0u) << config;
    EXPECT_EQ(config.find("[Setting]"), config.rfind("[Setting]")) << config;
}

TEST_F(Settings, SavingRewritesKeysInPlaceAndKeepsTheRest)
{
    WriteFileBytes("Config.ini", "; bench 4\n[Setting]\nJobID=Night\nModel=3\nFixTimeout=60\nTestTimes=5\n\n[Other]\nx=1\n");
    Start();
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).TestTimes(), 5);
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).JobId(), "Night");
    Close();
    const std::string config = ReadFileBytes("Config.ini");
    EXPECT_EQ(config.rfind("; bench 4\n[Setting]\nJobID=Night\nModel=3\nFixTimeout=60\nTestTimes=5\n", 0), 0u) << config;
    EXPECT_NE(config.find("Starttype=2\n"), std::string::npos) << config;
    EXPECT_NE(config.find("\n[Other]\nx=1\n"), std::string::npos) << config;
    EXPECT_EQ(config.find("\r\n"), std::string::npos) << "line ends kept as LF";
}

TEST_F(Settings, StoredValuesLoadAsTheyAre)
{
    struct Case {
        const char* name;
        const char* config;
        int saveLog;
        std::size_t jobIdLength;
    } cases[] = {
        {"CKLog 0", "[Setting]\r\nCKLog=0\r\n", 0, 8},
        {"CKLog 7", "[Setting]\r\nCKLog=7\r\n", 1, 8},
        {"CKLog -1", "[Setting]\r\nCKLog=-1\r\n", 0, 8},
        {"JobID of 300", nullptr, 1, 254},
    };
    const std::string longJob = "[Setting]\r\nJobID=" + std::string(300, 'j') + "\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes("Config.ini", c.config ? c.config : longJob);
        Start();
        EXPECT_EQ(CVantrelDlgTestPeer(*dlg).SaveLog(), c.saveLog);
        EXPECT_EQ(CVantrelDlgTestPeer(*dlg).JobId().size(), c.jobIdLength);
        Close();
    }
}

TEST_F(Settings, LoadAndSaveFollowTheWorkingDirectory)
{
    Start();
    std::filesystem::create_directory("elsewhere");
    WriteFileBytes("elsewhere/Config.ini", "[Setting]\r\nFixTimeout=12\r\n");
    std::filesystem::current_path("elsewhere");
    dlg->LoadSettings();
    EXPECT_EQ(CVantrelDlgTestPeer(*dlg).TimeLimit(), 12);
    CVantrelDlgTestPeer(*dlg).TimeLimit() = 13;
    dlg->SaveSettings();
    std::filesystem::current_path("..");
    EXPECT_NE(ReadFileBytes("elsewhere/Config.ini").find("FixTimeout=13"), std::string::npos);
    EXPECT_EQ(ReadFileBytes("Config.ini"), "");
}

TEST_F(Settings, TalkersAreStoredAfterTheOtherKeysOnlyOnceChosenOrFound)
{
    struct Case {
        const char* what;
        const char* config; // before
        int chosen;         // the record's choice before closing; -1 keeps what was loaded
        int loaded;
        const char* saved;  // what the saved file holds once, or nothing of the key
    };
    const Case cases[] = {
        {"no key and GP alone: none written", "[Setting]\r\nModel=1\r\n", -1, 0, ""},
        {"every talker chosen: after the other keys", "[Setting]\r\nModel=1\r\n", 1, 0,
         "PairComName=\r\nTalkers=ALL\r\n"},
        {"ALL read back", "[Setting]\r\nTalkers=ALL\r\n", -1, 1, "[Setting]\r\nTalkers=ALL\r\n"},
        {"a stored key follows the choice", "[Setting]\r\nTalkers=ALL\r\n", 0, 1, "[Setting]\r\nTalkers=GP\r\n"},
        {"anything else reads as GP", "[Setting]\r\nTalkers=gn\r\n", -1, 0, "[Setting]\r\nTalkers=GP\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes("Config.ini", c.config);
        Start();
        EXPECT_EQ(dlg->Settings()->m_bAllTalkers, c.loaded);
        if (c.chosen >= 0)
            dlg->Settings()->m_bAllTalkers = c.chosen;
        Close();
        dlg.reset();
        const std::string config = ReadFileBytes("Config.ini");
        if (*c.saved == '\0') {
            EXPECT_EQ(config.find("Talkers"), std::string::npos) << config;
            continue;
        }
        EXPECT_NE(config.find(c.saved), std::string::npos) << config;
        EXPECT_EQ(config.find("Talkers"), config.rfind("Talkers")) << config;
    }
}

} // namespace
