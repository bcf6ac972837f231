// vantrel-cli fleet against a real server started by the test: the table
// of the sample line, a password refused before anything is tried, a
// server that is gone, and the --every loop rewriting its page in place
// until Ctrl+C.
#include "fleet/FleetServerFixture.h"
#include "platform/TemporaryDirectory.h"
#include "support/CliRun.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

namespace vantrel {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// Matches do not overlap. part must not be empty: find would return the same place again and the
// loop would not end.
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class FleetCommandTest : public FleetServerFixture {
protected:
    void SetUp() override
    {
        // This override replaces the base's SetUp, so the base's part has to be called here.
        FleetServerFixture::SetUp();
        // The line with # is no station. bench-4 is listed but has no data on the server, which
        // makes it "never seen"; bench-5 is left out on purpose and must still appear, from the
        // server's data.
        WriteFileBytes(m_dir / "expected", "# room 3\nbench-1\nbench-2\nbench-3\nbench-4\n");
    }

    std::string Expected() const { return (m_dir / "expected").string(); }

    TemporaryDirectory m_dir{"vantrel-fleet"};
};

TEST_F(FleetCommandTest, PrintsEveryStationOfTheLine)
{
    const ProgramRun run = RunCli({"fleet", "--db", Server().Socket(kReader), "--expect", Expected()});
    ASSERT_EQ(run.status, 0) << run.output;
    // Four expected stations and the unlisted bench-5 make five: 1 online + 3 offline + 1 never
    // seen.
    EXPECT_THAT(run.output, HasSubstr("5 stations: 1 online, 3 offline, 1 never seen; offline after 180 s"));
    EXPECT_THAT(run.output, ContainsRegex("bench-1 +online +testing +SN23-0412 +4 +3 +66\\.7 % \\(2 of 3\\) +TTFF p95"));
    // The age grows while the test runs, so 11 minutes is accepted beside 10.
    EXPECT_THAT(run.output, ContainsRegex("bench-2 +OFFLINE, last heartbeat 1[01] min ago +idle +- +3 +1 +33\\.3 %"));
    EXPECT_THAT(run.output, ContainsRegex("bench-3 +OFFLINE, no heartbeat +- +- +0 +0 +- +<script>"));
    EXPECT_THAT(run.output, ContainsRegex("bench-4 +NEVER SEEN"));
    EXPECT_THAT(run.output, ContainsRegex("bench-5 +OFFLINE, no heartbeat .* 1 +1 +100\\.0 % \\(1 of 1\\)"));
    EXPECT_THAT(run.output, ContainsRegex("FW2\\.0 +5 +[0-9.]+ s"));
}

TEST_F(FleetCommandTest, APasswordInTheUriIsRefusedAndNeverRepeated)
{
    // The host is a socket directory, a path, so it goes into the query part and the place after
    // the @ stays empty.
    const std::string uri = "postgresql://" + std::string(kReader) + ":s3cretpw@/vantrel?host=" +
                            Server().SocketDirectory().string() + "&port=" + std::to_string(Server().Port());
    const std::string page = (m_dir / "page.html").string();
    // A page is asked for so that its absence at the end shows that the refusal came before any
    // output was written.
    const ProgramRun run = RunCli({"fleet", "--db", uri, "--html", page});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.output, HasSubstr("fleet: --db: The results server's connection string holds a password"));
    EXPECT_THAT(run.output, HasSubstr("~/.pgpass"));
    EXPECT_THAT(run.output, Not(HasSubstr("s3cretpw")));
    EXPECT_FALSE(std::filesystem::exists(page));
}

TEST_F(FleetCommandTest, AServerThatIsGoneEndsWithStatusOne)
{
    const std::string uri = Server().Socket(kReader);
    Server().Stop();
    const ProgramRun run = RunCli({"fleet", "--db", uri});
    // Status 1 tells a server that fails from a command line that is refused, which gives 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.output, HasSubstr("fleet: results server: "));
}

TEST_F(FleetCommandTest, WrongUsageIsRefusedBeforeTheServerIsAsked)
{
    const std::string uri = Server().Socket(kReader);
    // The server is up during these cases, so a failure can come from the arguments alone. The
    // --html cases name a folder instead of a file, and a file in a folder that does not exist.
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"fleet"}, "--db is required"},
        {{"fleet", "--db", uri, "--expect", (m_dir / "missing").string()}, "--expect: "},
        {{"fleet", "--db", uri, "--html", m_dir.Path().string()}, "--html: "},
        {{"fleet", "--db", uri, "--html", (m_dir / "no" / "page.html").string()}, "--html: no folder"},
        {{"fleet", "--db", uri, "--every", "0"}, "--every"},
        {{"fleet", "--db", uri, "--offline-after", "0.5"}, "--offline-after"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = RunCli(c.arguments);
        EXPECT_EQ(run.status, 2) << c.says << ": " << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.says));
    }
}

TEST_F(FleetCommandTest, TheLoopRewritesThePageInPlaceUntilCtrlC)
{
    const std::filesystem::path page = m_dir / "line.html";
    // Started as a Process because the loop does not end by itself and the page must be read while
    // it runs. Its output goes to a file that the test can read at the same time.
    Process fleet(VANTREL_CLI_PATH,
                  {"vantrel-cli", "fleet", "--db", Server().Socket(kReader), "--html", page.string(), "--every", "1"},
                  {.environment = {}, .directory = {}, .output = Process::Stream::File(m_dir / "out"), .errors = {}});
    // Every read of the page, while it is rewritten each second, finds a
    // whole page: the old one or the new. Bounded so that a loop that never
    // writes fails the test instead of holding it.
    std::vector<std::string> seen;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end && seen.size() < 3) {
        const std::string html = ReadFileBytes(page);
        // The page may not be there yet on the first rounds, so an empty read is passed over.
        if (!html.empty()) {
            ASSERT_TRUE(html.starts_with("<!DOCTYPE html>") && html.ends_with("</html>\n")) << html;
            // Polling every 20 ms finds the same text many times a second, so a page counts when
            // it differs from the last one seen. Three different pages mean at least two rewrites.
            if (seen.empty() || seen.back() != html)
                seen.push_back(html);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(seen.size(), 3u) << "the page was not rewritten; " << ReadFileBytes(m_dir / "out");
    EXPECT_THAT(seen.back(), HasSubstr("<meta http-equiv=\"refresh\" content=\"1\">"));

    fleet.Stop(SIGINT);
    // Ctrl+C is the normal end of the loop, hence status 0. An empty optional, with no status in
    // it, fails the comparison as well.
    EXPECT_EQ(fleet.Wait(std::chrono::seconds(30)), std::optional<int>(0)) << ReadFileBytes(m_dir / "out");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives no fixed order. "expected" comes from SetUp and "out" from the
    // redirected output, so a temporary file left by the rewriting would show up as a fourth name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"expected", "line.html", "out"})); // nothing left beside it
}

TEST_F(FleetCommandTest, TheLoopSaysOnceThatTheServerIsAwayAndGoesOn)
{
    const std::string uri = Server().Socket(kReader);
    Server().Stop();
    Process fleet(VANTREL_CLI_PATH, {"vantrel-cli", "fleet", "--db", uri, "--every", "1"},
                  {.environment = {}, .directory = {}, .output = Process::Stream::File(m_dir / "out"), .errors = {}});
    // Three periods at least: the failure is said once, not once each.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));
    // The program still runs with the same connection string, so it has to find the server again
    // by itself.
    Server().Start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A station's name in the output shows that a table was printed after the server came back;
    // stopping earlier could end the loop before its next try.
    while (std::chrono::steady_clock::now() < end &&
           ReadFileBytes(m_dir / "out").find("bench-1") == std::string::npos)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fleet.Stop(SIGINT);
    // The time without a server does not change the status of a loop that is stopped by Ctrl+C.
    EXPECT_EQ(fleet.Wait(std::chrono::seconds(30)), std::optional<int>(0));
    const std::string out = ReadFileBytes(m_dir / "out");
    EXPECT_THAT(out, HasSubstr("bench-1"));
    EXPECT_EQ(Count(out, "fleet: results server: "), 1u) << out;
    EXPECT_THAT(out, HasSubstr("fleet: the results server answers again"));
}

} // namespace
} // namespace vantrel
