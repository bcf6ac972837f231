// The window program's options and its refusal to run without a display,
// through CVantrelApp::StartUp and, where the wiring matters, the real
// program.
#include "app/CVantrelApp.h"
#include "framework/IHost.h"
#include "platform/Process.h"
#include "support/FileContents.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

using vantrel::Process;
using vantrel::ReadFileBytes;
using vantrel::ScopedWorkDir;
using vantrel::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

// Sets or clears the variables that tell Qt where to show windows, for the
// life of the object.
class DisplayEnvironment {
public:
    explicit DisplayEnvironment(const char* display, const char* platform = nullptr)
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        if (display)
            ::setenv("DISPLAY", display, 1);
        if (platform)
            ::setenv("QT_QPA_PLATFORM", platform, 1);
    }
    ~DisplayEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct StartUpResult {
    std::optional<int> status;
    std::string out;
    std::string err;
};

StartUpResult StartUp(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    const CVantrelApp app(static_cast<int>(argv.size()), argv.data());
    std::ostringstream out;
    std::ostringstream err;
    const auto status = app.StartUp(out, err);
    return {status, out.str(), err.str()};
}

bool IsEmpty(const fs::path& dir)
{
    return fs::is_empty(dir);
}

TEST(WindowStartUp, HelpAndVersionPrintAndEndWithoutDisplayOrFiles)
{
    ScopedWorkDir dir;
    DisplayEnvironment none(nullptr);
    struct Case {
        std::vector<std::string> args;
        std::string begins;
    } cases[] = {
        {{"vantrel", "--help"}, "vantrel: the Vantrel test station"},
        {{"vantrel", "-h", "--workdir", "x"}, "vantrel: the Vantrel test station"},
        {{"vantrel", "--version", "--help"}, "vantrel: the Vantrel test station"},
        {{"vantrel", "--version"}, "vantrel " VANTREL_VERSION "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const auto r = StartUp(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(c.begins, 0), 0u) << r.out;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(IsEmpty(dir.Path()));
}

TEST(WindowStartUp, WorkdirIsMadeWhenMissingAndBecomesTheWorkingDirectory)
{
    ScopedWorkDir dir;
    DisplayEnvironment display(":7");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"vantrel", "--workdir", "a/b/station"},
                                                 std::vector<std::string>{"vantrel", "--workdir=a/b/station"}}) {
        SCOPED_TRACE(args[1]);
        fs::current_path(dir.Path());
        const auto r = StartUp(args);
        EXPECT_EQ(r.status, std::nullopt) << r.err;
        EXPECT_EQ(fs::current_path(), dir.Path() / "a/b/station");
    }
}

TEST(WindowStartUp, MisusedOrUnusableWorkdirEndsTheProgram)
{
    ScopedWorkDir dir;
    DisplayEnvironment display(":7");
    WriteFileBytes("file", "not a folder");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"vantrel", "--workdir"}, 2, "vantrel: --workdir needs a folder\n"},
        {{"vantrel", "--workdir="}, 2, "vantrel: --workdir needs a folder\n"},
        {{"vantrel", "--workdir", "file/station"}, 1, "vantrel: cannot work in file/station: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto r = StartUp(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    }
    EXPECT_EQ(fs::current_path(), dir.Path());
}

TEST(WindowStartUp, WithoutADisplayTheWindowIsRefusedBeforeTheWorkdirIsMade)
{
    ScopedWorkDir dir;
    DisplayEnvironment none(nullptr);
    const auto r = StartUp({"vantrel", "--workdir", "station"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no display"), std::string::npos) << r.err;
    EXPECT_TRUE(IsEmpty(dir.Path()));
}

TEST(WindowStartUp, AChosenPlatformOrAStartWithoutWindowNeedsNoDisplay)
{
    ScopedWorkDir dir;
    struct Case {
        const char* platform;
        std::vector<std::string> args;
    } cases[] = {
        {"offscreen", {"vantrel"}},
        {nullptr, {"vantrel", "-platform", "offscreen"}},
        {nullptr, {"vantrel", "/RegServer"}},
        {nullptr, {"vantrel", "-Embedding"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        DisplayEnvironment env(nullptr, c.platform);
        const auto r = StartUp(c.args);
        EXPECT_EQ(r.status, std::nullopt) << r.err;
    }
}

#ifdef VANTREL_WINDOW_EXE
// The real program, so that main() is known to stop before Qt starts and
// before any file is written.
int RunWindow(const std::vector<std::string>& arguments)
{
    Process::Options options;
    // Emptied: removed, as if there were no display.
    options.environment = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}};
    options.output = Process::Stream::File("out.txt");
    options.errors = Process::Stream::File("err.txt");
    std::vector<std::string> words = {"vantrel"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    Process window(VANTREL_WINDOW_EXE, words, options);
    // Generous: it ends at once, but the machine is shared.
    return window.Wait(std::chrono::minutes(1)).value_or(-1);
}

TEST(WindowProgram, VersionWorksAndNoDisplayEndsWithStatusOneLeavingNoFile)
{
    ScopedWorkDir dir;
    EXPECT_EQ(RunWindow({"--version"}), 0);
    EXPECT_EQ(ReadFileBytes("out.txt"), "vantrel " VANTREL_VERSION "\n");
    EXPECT_EQ(RunWindow({"--workdir", "station"}), 1);
    EXPECT_NE(ReadFileBytes("err.txt").find("vantrel: no display"), std::string::npos) << ReadFileBytes("err.txt");
    fs::remove("out.txt");
    fs::remove("err.txt");
    EXPECT_TRUE(IsEmpty(dir.Path()));
}
#endif

} // namespace
