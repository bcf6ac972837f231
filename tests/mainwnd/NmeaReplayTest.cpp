// vantrel-cli replay: captures fed through the window's NMEA intake, the
// receiver view printed as JSON, and nothing left in the current directory.
#include "tests/mainwnd/ReplayRun.h"
#include "tests/support/FileContents.h"
#include "tests/support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using vantrel::ReadFileBytes;
using vantrel::ScopedWorkDir;
using vantrel::WriteFileBytes;

namespace {

namespace fs = std::filesystem;

const std::string kBn9015 = TestCapture("bn-9015.log");
const std::string kGarbage = TestCapture("gp-320fw-2019-04-07-coldboot.log");

bool IsEmptyDirectory(const fs::path& dir)
{
    return fs::directory_iterator(dir) == fs::directory_iterator();
}

// The receiver view without the read that led to it.
nlohmann::json View(nlohmann::json state)
{
    state.erase("read");
    state.erase("text");
    return state;
}

class Replay : public ::testing::Test {
protected:
    ScopedWorkDir here;
};

TEST_F(Replay, ShowsNoFixThenTheFixWithTheChannelsOfEachGsv)
{
    const ReplayRun run = RunReplay({"--every", "read", kBn9015}, here.Path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto states = JsonLines(run.output);
    ASSERT_EQ(states.size(), 70u) << "one read per line, comment lines skipped";

    EXPECT_EQ(states.front()["read"], 1);
    EXPECT_EQ(states.front()["text"],
              "$GPGGA,170958.972,5200.8499,N,00421.7860,E,0,00,0.0,48.8,M,0.0,M,,0000*52\r\n");
    EXPECT_EQ(states.front()["controls"]["1035"]["text"], "NO FIX");
    EXPECT_EQ(states.front()["controls"]["1035"]["back_color"], "#ece9d8");
    std::size_t firstFix = 0;
    for (std::size_t i = 0; i < states.size(); ++i) {
        SCOPED_TRACE(states[i]["text"].get<std::string>());
        const auto& state = states[i];
        EXPECT_EQ(state["read"], i + 1);
        if (firstFix == 0 && state["controls"]["1035"]["text"] == "FIXED")
            firstFix = i + 1;
        EXPECT_EQ(state["fixed"], firstFix != 0);
        for (int channel = 0; channel < 12; ++channel) {
            EXPECT_EQ(state["controls"][std::to_string(2052 + channel)]["text"],
                      state["satellites"][channel]["prn"]);
            EXPECT_EQ(state["controls"][std::to_string(2088 + channel)]["text"],
                      state["satellites"][channel]["snr"]);
        }
    }
    ASSERT_EQ(firstFix, 29u) << "the first GGA of quality 1";
    EXPECT_EQ(states[firstFix - 1]["controls"]["1035"]["back_color"], "#00dc00");
    // $GPGSV,3,3,11,31,18,305,31,32,06,331,,20,02,354,*42
    const auto& sky = states[32]["satellites"];
    EXPECT_EQ(sky[8], nlohmann::json({{"prn", "31"}, {"elevation", "18"}, {"azimuth", "305"}, {"snr", "31"}, {"used", "1"}}));
    EXPECT_EQ(sky[10], nlohmann::json({{"prn", "20"}, {"elevation", "02"}, {"azimuth", "354"}, {"snr", ""}, {"used", ""}}));
    EXPECT_EQ(sky[11]["prn"], "");
}

TEST_F(Replay, EachControlCarriesTheFieldsOfItsKind)
{
    const ReplayRun run = RunReplay({kBn9015}, here.Path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto states = JsonLines(run.output);
    ASSERT_EQ(states.size(), 1u) << "one object at the end by default";
    const auto& controls = states[0]["controls"];
    struct Case {
        const char* id;
        std::vector<std::string> keys;
    } cases[] = {
        {"1035", {"back_color", "enabled", "text", "text_color", "visible"}},
        {"1036", {"enabled", "text", "visible"}},
        {"1018", {"back_color", "enabled", "text", "visible"}},
        {"2132", {"bar_color", "enabled", "pos", "visible"}},
        {"1123", {"bar_color", "enabled", "pos", "visible"}},
        {"1116", {"enabled", "visible"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<std::string> keys;
        for (const auto& [key, value] : controls[c.id].items())
            keys.push_back(key);
        EXPECT_EQ(keys, c.keys);
    }
    EXPECT_EQ(controls["2132"]["bar_color"], "#00dc00");
    EXPECT_EQ(controls["1037"]["visible"], false);
    EXPECT_EQ(states[0]["satellites"].size(), 12u);
    for (const char* flag : {"fixed", "chip_fix", "chip_ttff", "no_position"})
        EXPECT_TRUE(states[0].contains(flag)) << flag;
}

TEST_F(Replay, AnyReadSizeEndsInTheSameView)
{
    // Reads cut sentences anywhere; kept tails put them together again.
    for (const std::string& capture : {kBn9015, kGarbage}) {
        const ReplayRun lines = RunReplay({capture}, here.Path());
        ASSERT_EQ(lines.exitCode, 0) << lines.errors;
        const nlohmann::json expected = View(JsonLines(lines.output).at(0));
        for (const char* chunk : {"bytes:1", "bytes:7", "bytes:100", "bytes:2048"}) {
            SCOPED_TRACE(capture + " " + chunk);
            const ReplayRun bytes = RunReplay({"--chunk", chunk, capture}, here.Path());
            ASSERT_EQ(bytes.exitCode, 0) << bytes.errors;
            EXPECT_EQ(View(JsonLines(bytes.output).at(0)), expected);
        }
    }
}

TEST_F(Replay, WritesNothingInTheCurrentDirectoryNorLeavesItsOwn)
{
    const fs::path tmp = here.Path() / "tmp";
    const fs::path cwd = here.Path() / "cwd";
    fs::create_directories(tmp);
    fs::create_directories(cwd);
    const ReplayRun run = RunReplay({kBn9015}, cwd, {{"TMPDIR", tmp.string()}});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(IsEmptyDirectory(cwd));
    EXPECT_TRUE(IsEmptyDirectory(tmp));
}

TEST_F(Replay, WorkdirKeepsTheLogAndGivesTheModel)
{
    const fs::path workdir = here.Path() / "station";
    fs::create_directories(workdir);
    WriteFileBytes(workdir / "Config.ini", "[Setting]\r\nModel=3\r\n");
    const ReplayRun run = RunReplay({"--workdir", workdir.string(), kBn9015}, here.Path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const auto state = JsonLines(run.output).at(0);
    EXPECT_EQ(state["controls"]["1035"]["text"], "FIXED");
    EXPECT_EQ(state["fixed"], false) << "an RX30 fixes only on its chip's report";

    const std::string log = ReadFileBytes(workdir / "log.txt");
    EXPECT_EQ(log.substr(0, 40), std::string(40, '*'));
    EXPECT_NE(log.find("$GPGGA,170958.972,5200.8499,N,00421.7860,E,0,00,0.0,48.8,M,0.0,M,,0000*52\r\n"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(workdir / "Config.ini"));
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(here.Path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"station"});
}

TEST_F(Replay, StateGivesTheDecodedValuesAndLineCountsOfTheSameReads)
{
    const ReplayRun view = RunReplay({kBn9015}, here.Path());
    const ReplayRun typed = RunReplay({"--state", kBn9015}, here.Path());
    ASSERT_EQ(view.exitCode, 0) << view.errors;
    ASSERT_EQ(typed.exitCode, 0) << typed.errors;
    const auto shown = JsonLines(view.output).at(0);
    const auto state = JsonLines(typed.output).at(0);

    EXPECT_EQ(state["read"], shown["read"]);
    EXPECT_EQ(state["channels"], shown["satellites"]);
    for (const char* flag : {"fixed", "chip_fix", "no_position"})
        EXPECT_EQ(state[flag], shown[flag]) << flag;
    EXPECT_EQ(state["latitude_hemisphere"].get<std::string>() + "  " + state["latitude"].get<std::string>(),
              shown["controls"]["1040"]["text"]);
    EXPECT_EQ(state["altitude"].get<std::string>() + state["altitude_unit"].get<std::string>(),
              shown["controls"]["1038"]["text"]);
    EXPECT_EQ(state["fix_reported"], shown["controls"]["1035"]["text"] == "FIXED");
    // $GPGGA,171007.972,5200.8514,N,00421.7851,E,...
    EXPECT_NEAR(state["lat_deg"].get<double>(), 52 + 0.8514 / 60, 1e-9);
    EXPECT_NEAR(state["lon_deg"].get<double>(), 4 + 21.7851 / 60, 1e-9);

    // The capture: ten epochs a second apart of GGA, GSA, three GSV, RMC and
    // VTG, all with good checksums.
    const auto& counts = state["counts"];
    EXPECT_EQ(counts["sentences"], nlohmann::json({{"PGLOR,FIX", 0}, {"GGA", 10}, {"RMC", 10}, {"GSA", 10}, {"GSV", 30}}));
    EXPECT_EQ(counts["unknown"], 10) << "the VTG sentences";
    EXPECT_EQ(counts["checksum_mismatches"], 0);
    EXPECT_EQ(counts["too_short"], 0);
    EXPECT_EQ(counts["utc_gaps"], 0);
}

TEST_F(Replay, EveryTalkerGivesTheSystemsOfAMultiSystemCapture)
{
    const std::string capture = TestCapture("quectelLC79D.log");
    for (const char* talkers : {"", "gp", "all"}) {
        SCOPED_TRACE(talkers);
        std::vector<std::string> arguments = {"--state", capture};
        if (*talkers)
            arguments.insert(arguments.end(), {"--talkers", talkers});
        const ReplayRun run = RunReplay(arguments, here.Path());
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const nlohmann::json state = JsonLines(run.output).at(0);
        std::string systems;
        for (const auto& system : state["systems"])
            systems += system["system"].get<std::string>();
        EXPECT_EQ(systems, std::string(talkers) == "all" ? "CEGJR" : "");
    }
}

TEST_F(Replay, RelativeCapturesEachEndTheirLastRead)
{
    // The window works in a directory of its own; the paths keep their
    // meaning. The first capture's last read is short and the second's
    // reads start with it.
    fs::create_directories(here.Path() / "captures");
    WriteFileBytes(here.Path() / "captures" / "a.log", "$GPGGA,1\n$GPA");
    WriteFileBytes(here.Path() / "captures" / "b.log", "# note\r\n$GPB\r\n");
    const ReplayRun run = RunReplay({"--every", "read", "--chunk", "bytes:4", "captures/a.log", "captures/b.log"}, here.Path());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<std::string> texts;
    for (const auto& state : JsonLines(run.output))
        texts.push_back(state["text"]);
    EXPECT_EQ(texts, (std::vector<std::string>{"$GPG", "GA,1", "\r\n$G", "PA\r\n", "$GPB", "\r\n"}));
}

TEST_F(Replay, RawPaneIsEmptiedAsTheReadingLoopEmptiesIt)
{
    // After a read that leaves more than 2000 lines in the raw pane, as a
    // text control counts them (CR LF, a lone CR or a lone LF end a line).
    const auto capture = [](int count, const std::string& line) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += line + "\n";
        return text;
    };
    const std::string line = "$GPTXT,01,01,02,ANTSTATUS=OK*3B";
    const struct Case {
        const char* name;
        std::string capture;
        const char* chunk;
        std::string pane;
    } cases[] = {
        {"1999 lines stay", capture(1999, line), "lines", capture(1999, line + "\r")},
        {"the 2000th line ends the 2001st", capture(2000, line), "lines", ""},
        {"then the pane starts anew", capture(2001, line), "lines", line + "\r\n"},
        {"lone CRs count", capture(1000, "$GP\rX"), "lines", ""},
        {"a CR LF split between reads counts once", capture(2000, line), "bytes:1", "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(here.Path() / "capture.log", c.capture);
        const ReplayRun run = RunReplay({"--chunk", c.chunk, "capture.log"}, here.Path());
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        EXPECT_EQ(JsonLines(run.output).at(0)["controls"]["1018"]["text"], c.pane);
    }
}

TEST_F(Replay, RefusesBadOptionsAndMissingFiles)
{
    const std::vector<std::string> rows[] = {
        {"--chunk", "bytes:0", kBn9015}, {"--chunk", "bytes:x", kBn9015}, {"--chunk", "words", kBn9015},
        {"--every", "sometimes", kBn9015}, {(here.Path() / "missing.log").string()}, {},
    };
    for (const std::vector<std::string>& arguments : rows) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        const ReplayRun run = RunReplay(arguments, here.Path());
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors, "");
    }
}

} // namespace
