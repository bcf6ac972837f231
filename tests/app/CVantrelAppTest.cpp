#include "app/CVantrelApp.h"
#include "framework/CHeadlessHost.h"
#include "support/FileContents.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include <unistd.h>

using vantrel::ReadFileBytes;
using vantrel::ScopedWorkDir;

using namespace std::chrono_literals;

namespace {

TEST(CommandLine, ARegistrationSwitchCountsOnlyAsTheLastThingOnTheLine)
{
    using R = CVantrelApp::Registration;
    struct Case {
        const char* line;
        R expected;
    } cases[] = {
        {"vantrel -RegServer", R::RegServer},
        {"vantrel /regserver", R::RegServer},
        {"vantrel -UNREGSERVER", R::UnregServer},
        {"/usr/local/bin/vantrel /unregserver", R::UnregServer},
        {"vantrel -x /RegServer", R::RegServer},
        {"vantrel /regserver now", R::None},
        {"vantrel /RegServer ", R::None},
        {"vantrel RegServer", R::None},
        {"vantrel -Reg", R::None},
        {"/opt/vantrel/bin/vantrel", R::None},
        {"vantrel", R::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(CVantrelApp::ScanCommandLine(c.line), c.expected);
    }
}

TEST(CommandLine, EmbeddingAndAutomationStartWithoutAWindow)
{
    struct Case {
        std::vector<std::string> args;
        bool embedded;
    } cases[] = {
        {{"vantrel", "-Embedding"}, true},
        {{"vantrel", "/automation"}, true},
        {{"vantrel", "-Embedding", "more"}, true},
        {{"vantrel", "Embedding"}, false},
        {{"vantrel"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(CVantrelApp::IsEmbeddedStart(c.args), c.embedded);
    }
}

CVantrelApp MakeApp(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return CVantrelApp(static_cast<int>(argv.size()), argv.data());
}

TEST(VantrelApp, RegistrationEndsWithStatusZeroWithoutAnyWindow)
{
    for (const char* sw : {"-RegServer", "/unregserver"}) {
        SCOPED_TRACE(sw);
        auto app = MakeApp({"vantrel", sw});
        bool hostMade = false;
        EXPECT_EQ(app.Run([&] {
            hostMade = true;
            return std::make_unique<CHeadlessHost>();
        }),
                  0);
        EXPECT_FALSE(hostMade);
    }
}

// Sends SIGTERM to this process once `ready` holds; the watcher of the
// program under test turns it into a close request.
std::thread TerminateWhen(std::function<bool()> ready)
{
    return std::thread([ready = std::move(ready)] {
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!ready() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(10ms);
        ::kill(::getpid(), SIGTERM);
    });
}

TEST(VantrelApp, AnEmbeddedStartRunsWithoutAWindowUntilSigterm)
{
    ScopedWorkDir dir;
    auto app = MakeApp({"vantrel", "-Embedding"});
    CHeadlessHost* made = nullptr;
    std::atomic<bool> running{false};
    std::thread signaller = TerminateWhen([&] { return running.load(); });
    const int status = app.Run([&] {
        auto host = std::make_unique<CHeadlessHost>();
        made = host.get();
        host->Post([&] { running = true; });
        return host;
    });
    signaller.join();
    EXPECT_EQ(status, 0);
    EXPECT_NE(made, nullptr);
    EXPECT_FALSE(std::filesystem::exists("log.txt")) << "no window, so no log";
}

TEST(VantrelApp, SigtermClosesTheWindowWithEveryClosingStep)
{
    ScopedWorkDir dir;
    auto app = MakeApp({"vantrel", "/regserver", "now"});
    std::thread signaller = TerminateWhen([] { return std::filesystem::exists("log.txt"); });
    const int status = app.Run([] { return std::make_unique<CHeadlessHost>(); });
    signaller.join();
    EXPECT_EQ(status, 0);
    const std::string log = ReadFileBytes("log.txt");
    EXPECT_EQ(log.size(), 40u + 12u + 40u + 2u) << log;
    const std::string config = ReadFileBytes("Config.ini");
    EXPECT_EQ(config.rfind("[Setting]\r\nFixTimeout=45\r\nStarttype=-1\r\nModel=0\r\n", 0), 0u) << config;
    EXPECT_NE(config.find("CKLog=1\r\n"), std::string::npos);
}

} // namespace
