// The fleet page as a supervisor's browser shows it: Debian's Chromium,
// headless, renders the page that vantrel-cli wrote from a real server;
// the test reads the rendered document and leaves a screenshot for review
// (build/<preset>/screenshots/fleet-page.png). Every expected station is
// shown, the offline and never-seen ones marked, the stored markup shown as
// text, and each yield figure is the one an SQL query of the same runs
// gives.
#include "fleet/FleetServerFixture.h"
#include "platform/TemporaryDirectory.h"
#include "support/CliRun.h"
#include "support/FileContents.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <unistd.h>

namespace vantrel {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Chromium started as a test may: a profile of its own, no network of its
// own making, and without its sandbox only under root, which it refuses.
ProgramRun Chromium(const std::vector<std::string>& task, const std::filesystem::path& page)
{
    const TemporaryDirectory profile("vantrel-chromium");
    std::vector<std::string> words = {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                      "--disable-background-networking", "--disable-component-update",
                                      "--disable-sync", "--user-data-dir=" + profile.Path().string()};
    if (::geteuid() == 0)
        words.push_back("--no-sandbox");
    words.insert(words.end(), task.begin(), task.end());
    words.push_back("file://" + page.string());
    Process::Options options;
    options.errors = Process::Stream::File(profile / "errors"); // its own chatter, not the page
    return RunProgram("chromium", words, options);
}

// The rendered table's rows: station -> its cells' texts.
std::map<std::string, std::vector<std::string>> RowsOf(const std::string& dom)
{
    std::map<std::string, std::vector<std::string>> rows;
    const std::regex row("<tr class=\"[a-z]+\">(.*?)</tr>");
    const std::regex cell("<td[^>]*>(.*?)</td>");
    for (auto r = std::sregex_iterator(dom.begin(), dom.end(), row); r != std::sregex_iterator(); ++r) {
        const std::string cells = (*r)[1];
        std::vector<std::string> texts;
        for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c)
            texts.push_back((*c)[1]);
        if (!texts.empty())
            rows[texts[0]] = texts;
    }
    return rows;
}

// Today's first-pass yield per station, asked of the server in a form of
// its own: each module's (serial's) first finished run, counted by hand.
std::map<std::string, std::string> YieldBySql(TemporaryPostgres& server)
{
    const std::string answer = server.Admin(R"sql(
SELECT station || '|' || to_char(round(100.0 * count(*) FILTER (WHERE outcome = 'PASS') / count(*), 1), 'FM990.0')
FROM (SELECT DISTINCT ON (station, coalesce(nullif(serial, ''), run_id::text)) station, outcome
      FROM vantrel.runs
      WHERE outcome IS NOT NULL
        AND (started_at AT TIME ZONE 'UTC')::date = (now() AT TIME ZONE 'UTC')::date
      ORDER BY station, coalesce(nullif(serial, ''), run_id::text), started_at, run_id) AS firsts
GROUP BY station ORDER BY station)sql");
    std::map<std::string, std::string> yields;
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);)
        yields[line.substr(0, line.find('|'))] = line.substr(line.find('|') + 1) + " %";
    return yields;
}

class FleetPageBrowserTest : public FleetServerFixture {};

TEST_F(FleetPageBrowserTest, ChromiumShowsEveryStationItsMarksAndTheYieldOfTheServer)
{
    const TemporaryDirectory dir("vantrel-fleet-page");
    WriteFileBytes(dir / "expected", "bench-1\nbench-2\nbench-3\nbench-4\n");
    const std::filesystem::path page = dir / "fleet.html";
    const ProgramRun written =
        RunCli({"fleet", "--db", Server().Socket(kReader), "--expect", (dir / "expected").string(), "--html", page.string()});
    ASSERT_EQ(written.status, 0) << written.output;

    const ProgramRun rendered = Chromium({"--dump-dom"}, page);
    ASSERT_EQ(rendered.status, 0) << rendered.output;
    const std::string& dom = rendered.output;
    EXPECT_THAT(dom, Not(HasSubstr("<script"))); // the stored markup stayed text
    EXPECT_THAT(dom, HasSubstr("&lt;script&gt;alert"));

    const auto rows = RowsOf(dom);
    for (const char* station : {"bench-1", "bench-2", "bench-3", "bench-4", "bench-5"})
        EXPECT_TRUE(rows.count(station)) << station << " is not shown:\n" << dom;
    ASSERT_EQ(rows.size(), 5u) << dom;
    EXPECT_EQ(rows.at("bench-1")[1], "online");
    EXPECT_THAT(rows.at("bench-2")[1], StartsWith("OFFLINE, last heartbeat"));
    EXPECT_EQ(rows.at("bench-3")[1], "OFFLINE, no heartbeat");
    EXPECT_EQ(rows.at("bench-4")[1], "NEVER SEEN");
    EXPECT_THAT(dom, HasSubstr("<tr class=\"never\"><td>bench-4</td>"));
    EXPECT_THAT(dom, HasSubstr("<tr class=\"offline\"><td>bench-2</td>"));

    const std::map<std::string, std::string> yields = YieldBySql(Server());
    ASSERT_EQ(yields.size(), 3u); // bench-1, bench-2 and bench-5 ran today
    for (const auto& [station, yield] : yields) {
        SCOPED_TRACE(station);
        EXPECT_THAT(rows.at(station)[6], StartsWith(yield + " ("));
        EXPECT_THAT(dom, HasSubstr(">" + yield + "</text>")); // its bar's figure
    }
    EXPECT_EQ(rows.at("bench-3")[6], "-");

    const std::filesystem::path shots = VANTREL_SCREENSHOT_DIR;
    std::filesystem::create_directories(shots);
    const std::filesystem::path shot = shots / "fleet-page.png";
    std::filesystem::remove(shot);
    const ProgramRun taken = Chromium({"--screenshot=" + shot.string(), "--window-size=1280,900"}, page);
    ASSERT_EQ(taken.status, 0) << taken.output;
    EXPECT_THAT(ReadFileBytes(shot), StartsWith("\x89PNG"));
}

} // namespace
} // namespace vantrel
