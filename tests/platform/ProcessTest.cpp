// Process on either system: a program started from an argument vector, its
// streams where the options send them, its environment, working directory
// and end. The child is ProcessChild.cpp, built beside the test.
#include "ProcessEnds.h"
#include "platform/Process.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

using vantrel::Process;
using vantrel::ReadFileBytes;
using vantrel::TemporaryDirectory;
using vantrel::WriteFileBytes;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Stream = Process::Stream;

const std::string kChild = VANTREL_PROCESS_CHILD;
// The status Kill leaves on either system: SIGKILL's on Linux.
constexpr int kKilled = 128 + 9;

std::vector<std::string> ChildWords(std::vector<std::string> words)
{
    words.insert(words.begin(), "process-child");
    return words;
}

// The lines of the pipe until the output ends.
std::vector<std::string> AllLines(Process& child)
{
    std::vector<std::string> lines;
    while (child.OutputOpen()) {
        for (std::string& line : child.ReadLines())
            lines.push_back(std::move(line));
    }
    return lines;
}

// The lines of a file, without their line ends (CR LF on Windows).
std::vector<std::string> FileLines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::string text = ReadFileBytes(path);
    std::erase(text, '\r');
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(ProcessTest, SendsEachStreamWhereTheOptionsSay)
{
    const TemporaryDirectory dir("vantrel-process");
    const fs::path file = dir / "stream.txt";
    const struct {
        const char* name;
        Stream output;
        std::optional<Stream> errors;
        std::vector<std::string> piped;  // read from the pipe
        std::vector<std::string> inFile; // the file's lines after
    } rows[] = {
        {"both into the pipe", Stream::Pipe(), std::nullopt, {"to output", "to errors"}, {"left before"}},
        {"errors into a file", Stream::Pipe(), Stream::File(file), {"to output"}, {"to errors"}},
        {"both into a file", Stream::File(file), std::nullopt, {}, {"to output", "to errors"}},
        {"output discarded", Stream::Null(), Stream::Pipe(), {"to errors"}, {"left before"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFileBytes(file, "left before\n");
        Process::Options options;
        options.output = row.output;
        options.errors = row.errors;
        Process child(kChild, ChildWords({"out", "to output", "err", "to errors"}), options);
        EXPECT_EQ(AllLines(child), row.piped);
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_EQ(FileLines(file), row.inFile);
    }
}

TEST(ProcessTest, PassesOnTheEnvironmentWithItsChanges)
{
    // Every test program has a PATH, on Linux and under wine alike.
    const std::string path = std::getenv("PATH");
    const struct {
        std::map<std::string, std::string> changes;
        const char* name;
        std::string shown;
    } rows[] = {
        {{}, "PATH", "PATH=" + path},
        {{{"VANTREL_ADDED", "a b=c"}}, "VANTREL_ADDED", "VANTREL_ADDED=a b=c"},
        {{{"PATH", "elsewhere"}}, "PATH", "PATH=elsewhere"},
        {{{"PATH", ""}, {"VANTREL_ADDED", "a"}}, "PATH", "PATH unset"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        Process::Options options;
        options.environment = row.changes;
        Process child(kChild, ChildWords({"env", row.name}), options);
        EXPECT_EQ(AllLines(child), std::vector<std::string>{row.shown});
    }
}

TEST(ProcessTest, RunsInTheDirectoryGivenWhereARelativeProgramIsFound)
{
    Process::Options options;
    options.directory = fs::path(kChild).parent_path();
    Process child((fs::path(".") / fs::path(kChild).filename()).string(), ChildWords({"cwd"}), options);
    const std::vector<std::string> lines = AllLines(child);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(fs::equivalent(lines[0], options.directory)) << lines[0];
}

TEST(ProcessTest, WaitsWithinABoundAndKillsWhatDoesNotEnd)
{
    Process sleeper(kChild, ChildWords({"sleep"}));
    EXPECT_EQ(sleeper.Wait(200ms), std::nullopt) << "it sleeps ten minutes";
    sleeper.Kill();
    EXPECT_EQ(sleeper.Wait(), kKilled);
    EXPECT_EQ(sleeper.Wait(0ms), kKilled);

    // A generous bound: the machine is shared.
    Process quitter(kChild, ChildWords({"exit", "3"}));
    EXPECT_EQ(quitter.Wait(60s), 3);
    EXPECT_EQ(quitter.Wait(), 3);
}

TEST(ProcessTest, ThrowsWhenTheChildCannotBeMade)
{
    const TemporaryDirectory dir("vantrel-process");
    const struct {
        const char* name;
        std::string program;
        Stream output;
    } rows[] = {
        {"no such program", (dir / "missing").string(), Stream::Pipe()},
        {"no folder for the output", kChild, Stream::File(dir / "missing" / "out.txt")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Process::Options options;
        options.output = row.output;
        EXPECT_THROW(Process(row.program, ChildWords({}), options), std::system_error);
    }
}

TEST(ProcessTest, AChildDiesWithTheParentThatStartedIt)
{
    Process parent(kChild, ChildWords({"parent", "sleep"}));
    std::vector<std::string> lines;
    while (lines.empty() && parent.OutputOpen())
        lines = parent.ReadLines();
    ASSERT_FALSE(lines.empty());
    const int grandchild = std::stoi(lines[0]);
    ASSERT_FALSE(EndsWithin(grandchild, 0ms));
    parent.Kill();
    // Generous: the system ends it a moment after the parent.
    EXPECT_TRUE(EndsWithin(grandchild, 30s));
}

} // namespace
