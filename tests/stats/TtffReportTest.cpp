#include "stats/TrialCsv.h"
#include "stats/TtffChart.h"
#include "stats/TtffReport.h"
#include "stats/TtffReportFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

using vantrel::GeoPosition;
using vantrel::ReportOptions;
using vantrel::TrialCsv;
using vantrel::TrialRecord;
using vantrel::TtffChart;
using vantrel::TtffFigure;
using vantrel::TtffReport;
using vantrel::TtffReportFile;
using vantrel::VerdictCriteria;

namespace {

std::string Svg(const TtffReport& report)
{
    std::ostringstream out;
    TtffChart::Write(report, out);
    return out.str();
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// The fixture: five cold starts (one timeout) and one warm start of one module.
TtffReport FixtureReport(bool withVerdict)
{
    ReportOptions options;
    options.reference = GeoPosition{48.1173, 11.5167, 545.4};
    if (withVerdict)
        options.criteria = VerdictCriteria{45, 0.5, 0.9};
    options.settings = {{"start", "cold"}, {"limit", 60}};
    options.stationVersion = "3.0.0";
    return TtffReport(TrialCsv::ReadFile(STATS_FIXTURE_DIR "/ttff.csv"), options);
}

TEST(TtffReport, JsonHoldsTrialsStatisticsAndVerdict)
{
    const nlohmann::json json = FixtureReport(true).ToJson();
    ASSERT_EQ(json.at("trials").size(), 6u);
    EXPECT_EQ(json["trials"][2]["result"], "timeout");
    EXPECT_TRUE(json["trials"][2]["error_2d_m"].is_null());
    // Trial 1 is 0.00001 degrees of latitude (1.11 m) north and 0.5 m up.
    EXPECT_NEAR(json["trials"][0]["error_2d_m"].get<double>(), 1.113, 0.005);
    EXPECT_NEAR(json["trials"][0]["error_3d_m"].get<double>(), std::hypot(1.113, 0.5), 0.005);

    const auto& perType = json["statistics"]["per_start_type"];
    ASSERT_EQ(perType.size(), 2u);
    EXPECT_EQ(perType[0]["label"], "Cold Start");
    EXPECT_EQ(perType[0]["trials"], 5);
    EXPECT_EQ(perType[0]["timeouts"], 1);
    EXPECT_NEAR(perType[0]["ttff_s"]["median"].get<double>(), (35.4 + 38.0) / 2, 1e-9);
    EXPECT_EQ(perType[0]["fixes_with_error"], 4);
    EXPECT_FALSE(perType[0]["cep50_m"].is_null());
    EXPECT_EQ(json["statistics"]["per_station"].size(), 1u);

    // 4 of 6 within 45 s.
    EXPECT_EQ(json["verdict"]["within"], 4);
    EXPECT_EQ(json["verdict"]["trials"], 6);
    EXPECT_EQ(json["verdict"]["method"], "one-sided Clopper-Pearson lower bound");
    EXPECT_EQ(json["station"]["version"], "3.0.0");
    EXPECT_TRUE(json["simulator"].is_null());
}

TEST(TtffReport, JsonReadsBackToTheSameReport)
{
    for (const bool withVerdict : {true, false}) {
        SCOPED_TRACE(withVerdict ? "with verdict" : "without verdict");
        TtffReport original = FixtureReport(withVerdict);
        std::vector<TrialRecord> records = original.Records();
        records.front().systems = {{'G', 11, 9, 42.1}, {'R', 6, 5, std::nullopt}};
        records.front().wireTtffMs = 30512.3;
        records.front().noFixMs = 812.4;
        records.front().chipTtff = 30.42;
        records.front().epochs = 31;
        records.front().checksumErrors = 2;
        records.front().moduleId = "A1B2C3D4E5";
        records.front().firmware = "V2.1, build \"7\"";
        original = TtffReport(records, original.Options());
        const nlohmann::json json = original.ToJson();
        EXPECT_EQ(json["trials"][0]["wire_ttff_ms"], 30512.3);
        EXPECT_EQ(json["trials"][0]["checksum_errors"], 2);
        EXPECT_EQ(json["trials"][0]["module_id"], "A1B2C3D4E5");
        EXPECT_TRUE(json["trials"][1]["epochs"].is_null());
        EXPECT_TRUE(json["trials"][1]["firmware"].is_null());
        EXPECT_EQ(json["figure"], "ticks");
        const TtffReport back = TtffReport::FromJson(json);
        EXPECT_EQ(back.Records(), original.Records());
        EXPECT_EQ(back.ToJson(), json);
    }
    EXPECT_THROW(TtffReport::FromJson({{"trials", {{{"trial", "one"}}}}}), std::runtime_error);
}

// A report written before the wire timing: no figure, no wire fields, no
// module identity.
TEST(TtffReport, OlderJsonReadsWithoutTheWireFields)
{
    nlohmann::json old = FixtureReport(true).ToJson();
    old.erase("figure");
    for (nlohmann::json& trial : old["trials"]) {
        for (const char* key :
             {"wire_ttff_ms", "no_fix_ms", "chip_ttff_s", "epochs", "checksum_errors", "module_id", "firmware"})
            trial.erase(key);
    }
    const TtffReport back = TtffReport::FromJson(old);
    EXPECT_EQ(back.Records(), FixtureReport(true).Records());
    EXPECT_EQ(back.Figure(), TtffFigure::Ticks);

    old["figure"] = "chip";
    EXPECT_THROW(TtffReport::FromJson(old), std::runtime_error);
}

// Four cold starts booked at 31, 33, 46 and 47 s on the ticks, timed at
// 30.5, 32.6, 44.9 and 45.0 s on the wire, and a timeout.
TtffReport WireFixtureReport(std::optional<TtffFigure> figure)
{
    ReportOptions options;
    options.criteria = VerdictCriteria{45, 0.3, 0.95};
    options.figure = figure;
    return TtffReport(TrialCsv::ReadFile(STATS_FIXTURE_DIR "/ttff-wire.csv"), options);
}

TEST(TtffReport, TheWireFigureMakesStatisticsVerdictAndChart)
{
    const TtffReport ticks = WireFixtureReport(std::nullopt);
    const TtffReport wire = WireFixtureReport(TtffFigure::Wire);
    EXPECT_DOUBLE_EQ(*ticks.Overall().summary.max, 47);
    EXPECT_EQ(*wire.Overall().summary.max, 44.9502);
    EXPECT_DOUBLE_EQ(*wire.PerStartType().front().summary.min, 30.5123);
    EXPECT_DOUBLE_EQ(*wire.PerStation().front().summary.min, 30.5123);
    EXPECT_EQ(wire.Overall().summary.timeouts, 1);
    EXPECT_EQ(ticks.Verdict()->within, 2);
    EXPECT_EQ(wire.Verdict()->within, 4);
    EXPECT_FALSE(ticks.Verdict()->passed);
    EXPECT_TRUE(wire.Verdict()->passed);

    // The trials keep both raw figures whichever judges them.
    const nlohmann::json json = wire.ToJson();
    EXPECT_EQ(json["figure"], "wire");
    EXPECT_EQ(json["trials"][3]["ttff_s"], 47.0);
    EXPECT_EQ(json["trials"][3]["wire_ttff_ms"], 44950.2);
    EXPECT_EQ(json["verdict"]["result"], "PASS");
    EXPECT_EQ(TtffReport::FromJson(json).Figure(), TtffFigure::Wire);

    const auto lines = wire.SummaryLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("statistics (wire): Cold Start: trials 5, passes 4", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("verdict (wire): PASS: 4 of 5", 0), 0u) << lines[1];
    EXPECT_EQ(ticks.SummaryLines()[1].rfind("verdict: FAIL: 2 of 5", 0), 0u);

    const std::string svg = Svg(wire);
    EXPECT_NE(svg.find("TTFF per trial, timed on the wire"), std::string::npos);
    EXPECT_NE(svg.find("trial 4: 44.9502 s"), std::string::npos);
}

TEST(TtffReport, TheWireFigureRefusesAPassWithoutIt)
{
    ReportOptions options;
    options.figure = TtffFigure::Wire;
    const TtffReport report(TrialCsv::ReadFile(STATS_FIXTURE_DIR "/ttff.csv"), options);
    try {
        report.SummaryLines();
        ADD_FAILURE() << "judged on the wire without its figure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "trial 1 (Cold Start, RX10 /dev/pts/7) has no TTFF timed on the wire: choose --figure ticks");
    }
    EXPECT_THROW(report.ToJson(), std::runtime_error);
    EXPECT_THROW(Svg(report), std::runtime_error);
}

TEST(TtffReport, SvgShowsEveryTrialTheLimitAndAHistogramPerStartType)
{
    const std::string svg = Svg(FixtureReport(true));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    EXPECT_NE(svg.find("</svg>\n"), std::string::npos);
    EXPECT_EQ(Count(svg, "class=\"trial pass\""), 5u);
    EXPECT_EQ(Count(svg, "class=\"trial timeout\""), 1u);
    EXPECT_EQ(Count(svg, "class=\"limit\""), 1u);
    EXPECT_NE(svg.find("limit 45 s"), std::string::npos);
    EXPECT_EQ(Count(svg, "TTFF histogram, "), 2u);
    EXPECT_EQ(Count(svg, "<g>"), Count(svg, "</g>"));
}

TEST(TtffReport, SvgWithoutAnyPassStillDrawsAndEscapesNames)
{
    TrialRecord timeout;
    timeout.startType = "Cold <Start> & co";
    const std::string svg = Svg(TtffReport({timeout}, {}));
    EXPECT_NE(svg.find("Cold &lt;Start&gt; &amp; co"), std::string::npos);
    EXPECT_EQ(svg.find("<Start>"), std::string::npos);
    EXPECT_NE(svg.find("no passed trial"), std::string::npos);
    EXPECT_EQ(Count(svg, "class=\"limit\""), 0u);
}

TEST(TtffReport, NamesThatAreNotUtf8StillMakeTheReportFiles)
{
    // A GPS port path with a stray byte, and a start type with a control
    // character and a truncated character: the finished test keeps its
    // reports, with U+FFFD in their place.
    TrialRecord record;
    record.passed = true;
    record.ttff = 31.5;
    record.port = "/dev/ttyUSB\xFF";
    record.startType = "Cold\x01 Start \xE2\x82";
    const TtffReport report({record}, {});
    const std::string replacement = "\xEF\xBF\xBD";

    const std::string svg = Svg(report);
    EXPECT_NE(svg.find("Cold" + replacement + " Start " + replacement), std::string::npos);
    EXPECT_EQ(svg.find('\x01'), std::string::npos);
    EXPECT_EQ(svg.find('\xFF'), std::string::npos);

    const std::string path = ::testing::TempDir() + "/utf8-report.json";
    TtffReportFile::Write(path, report);
    std::ifstream in(path);
    const nlohmann::json document = nlohmann::json::parse(in);
    EXPECT_EQ(document["trials"][0]["port"], "/dev/ttyUSB" + replacement);
}

// A report of a million trials is written one trial at a time; the file
// must be the very document that ToJson makes.
TEST(TtffReport, WrittenJsonIsTheDocumentWrittenOneTrialAtATime)
{
    TrialRecord nested;
    nested.passed = true;
    nested.ttff = 12.5;
    nested.port = "/dev/ttyUSB\xFF";
    nested.systems = {{'G', 11, 9, 42.1}, {'R', 6, 5, std::nullopt}};
    nested.firstFix = GeoPosition{48.1173, 11.5167, std::nullopt};
    std::vector<TrialRecord> records = FixtureReport(true).Records();
    records.insert(records.begin() + 1, nested);
    const std::string path = ::testing::TempDir() + "/streamed-report.json";
    for (const auto& trials : {records, std::vector<TrialRecord>{}}) {
        SCOPED_TRACE(trials.size());
        const TtffReport report(trials, FixtureReport(true).Options());
        TtffReportFile::Write(path, report);
        EXPECT_EQ(FileText(path), report.ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
    }
}

// The module's identity goes through the report files and back, quotes,
// commas and characters beyond ASCII and all.
TEST(TtffReport, ReportFilesKeepTheModuleIdentity)
{
    std::vector<TrialRecord> records = FixtureReport(false).Records();
    records[0].moduleId = "A1B2C3D4E5";
    records[0].firmware = "V2.1, build \"7\" \xC2\xB5";
    records[1].firmware = "3.1.2";
    const TtffReport report(records, FixtureReport(false).Options());
    for (const char* name : {"identity.csv", "identity.json"}) {
        SCOPED_TRACE(name);
        const std::string path = ::testing::TempDir() + "/" + name;
        TtffReportFile::Write(path, report);
        EXPECT_EQ(TtffReportFile::Read(path, {}).Records(), records);
    }
}

// A report on a .csv reads the file once for its figures and again for the
// trials it writes; rows that the station appends in between wait for the
// next report, so the trials and the statistics never disagree.
TEST(TtffReport, ACsvReportSeesTheSameTrialsInEveryPass)
{
    const std::string input = ::testing::TempDir() + "/growing-ttff.csv";
    std::filesystem::copy_file(STATS_FIXTURE_DIR "/ttff.csv", input, std::filesystem::copy_options::overwrite_existing);
    const TtffReport report = TtffReportFile::Read(input, FixtureReport(true).Options());
    EXPECT_EQ(report.Overall().summary.trials, 6);

    TrialRecord late;
    late.trial = 7;
    late.startType = "Hot Start";
    ASSERT_TRUE(TrialCsv::Append(input, late));
    const std::string output = ::testing::TempDir() + "/growing-report.json";
    TtffReportFile::Write(output, report);
    std::ifstream in(output);
    const nlohmann::json document = nlohmann::json::parse(in);
    EXPECT_EQ(document["trials"].size(), 6u);
    EXPECT_EQ(document["statistics"]["overall"]["trials"], 6);
    EXPECT_EQ(document, FixtureReport(true).ToJson());
    EXPECT_EQ(report.Records(), FixtureReport(true).Records());
}

TEST(TtffReport, SummaryLinesGiveStatisticsCepAndVerdict)
{
    const auto lines = FixtureReport(true).SummaryLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("statistics: Cold Start: trials 5, passes 4, timeouts 1, success 80.0%", 0), 0u)
        << lines[0];
    EXPECT_NE(lines[0].find("CEP50 "), std::string::npos);
    EXPECT_EQ(lines[1].rfind("statistics: Warm Start: trials 1", 0), 0u);
    EXPECT_EQ(lines[2].rfind("verdict: ", 0), 0u);
}

} // namespace
