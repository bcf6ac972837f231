// TestPlan.ini read from real files: a plan is taken whole, or refused with
// the line that is wrong and why.
#include "records/TestPlanFile.h"

#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Each test puts real bytes on disk and reads them back through TestPlanFile, so the file lookup
// is exercised along with the parsing. A load gives either a plan with an empty error, or an error
// and no plan; when a folder simply has no plan, both are empty. GoogleTest builds a new fixture
// for each test, so no plan file carries over from one test to the next.
class TestPlanFileTest : public ::testing::Test {
protected:
    // Writes the bytes unchanged, line ends included, under the name that InFolder looks for. A
    // second call in the same test must replace the first file, which the table of faults relies
    // on.
    TestPlanLoad Load(const std::string& bytes) const
    {
        WriteFileBytes(m_dir / TestPlanFile::kName, bytes);
        return TestPlanFile::InFolder(m_dir.Path());
    }

    TemporaryDirectory m_dir{"vantrel-plan"};
};

// The plan as an engineer writes it, comments at the ends of lines, CR LF.
TEST_F(TestPlanFileTest, AWholePlanReadsWithEveryLimitInOrder)
{
    // The later sections vary the spelling on purpose: "[limit.Rate]", "measurement" and
    // "OPERATOR" must read like their usual forms. The last limit has no Unit and no blank line
    // before it.
    const TestPlanLoad load = Load(
        "; RX10 line 2\r\n"
        "[Plan]\r\n"
        "Name=RX10 production\r\n"
        "Version=3\r\n"
        "AskSerial=1                          ; the station asks for the serial number before a test\r\n"
        "SerialPattern=^SN[0-9]{2}-[0-9]{4}$   ; ECMAScript regex a serial must match in whole; optional\r\n"
        "KeepCapture=1                        ; keep a copy of the run's raw NMEA\r\n"
        "ReferenceLatitude=31.2304            ; optional reference position for the horizontal error\r\n"
        "ReferenceLongitude=121.4737\r\n"
        "\r\n"
        "[Limit.ColdP95]\r\n"
        "Measurement=ttff.p95\r\n"
        "Start=Cold           ; optional: applies only to runs of that start type (Warm, Cold, Hot)\r\n"
        "Operator=<=          ; <=, >=, in\r\n"
        "High=45\r\n"
        "Marginal=5           ; optional marginal band width, same unit\r\n"
        "Unit=s\r\n"
        "\r\n"
        "[limit.Rate]\r\n"
        "measurement=success.rate\r\n"
        "OPERATOR=in\r\n"
        "Low=0.9\r\n"
        "High=1\r\n"
        "Unit=share\r\n"
        "[Limit.Error]\r\n"
        "Measurement=error.horizontal\r\n"
        "Operator=<=\r\n"
        "High=25\r\n");
    // Stops here on a refusal, so that the reader's own message is shown and not just a plan that
    // differs.
    ASSERT_EQ(load.error, "");
    TestPlan expected;
    expected.name = "RX10 production";
    expected.version = "3";
    expected.askSerial = true;
    expected.serialPattern = "^SN[0-9]{2}-[0-9]{4}$";
    expected.keepCapture = true;
    expected.reference = GeoPosition{31.2304, 121.4737, std::nullopt};
    // Limits stay in file order. The numbers are Low, High and Marginal: ColdP95 gives no Low, so
    // it stays nullopt, while a Marginal left out becomes 0. "Start=Cold" is stored as "Cold
    // Start", no Start as an empty string, and the Error limit takes the unit m from its
    // measurement.
    expected.limits = {
        {{"ColdP95", "ttff.p95", Limit::Compare::AtMost, std::nullopt, 45, 5, "s"}, "Cold Start"},
        {{"Rate", "success.rate", Limit::Compare::Within, 0.9, 1, 0, "share"}, ""},
        {{"Error", "error.horizontal", Limit::Compare::AtMost, std::nullopt, 25, 0, "m"}, ""},
    };
    EXPECT_EQ(load.plan, expected);
}

// A plan of its [Plan] section alone judges runs by their trials; flags
// default to off, a limit may leave out its unit or give it empty.
TEST_F(TestPlanFileTest, OptionalKeysTakeTheirDefaults)
{
    // Plain LF line ends this time. Sats has an empty Unit and Each has none; both must end up
    // with their measurement's own unit. Each also has Low equal to High, which is allowed, since
    // only a Low above High is refused.
    const TestPlanLoad load = Load("[Plan]\nName=Bench\n[Limit.Sats]\nMeasurement=satellites.used\nOperator=>=\n"
                                   "Low=6\nUnit=\n[Limit.Each]\nMeasurement=ttff.each\nStart=hot\nOperator=in\n"
                                   "Low=1\nHigh=1\n");
    ASSERT_EQ(load.error, "");
    // Fields not set here keep the defaults of TestPlan, so the comparison also shows that reading
    // the file leaves them alone.
    TestPlan expected;
    expected.name = "Bench";
    expected.limits = {
        {{"Sats", "satellites.used", Limit::Compare::AtLeast, 6, std::nullopt, 0, "count"}, ""},
        {{"Each", "ttff.each", Limit::Compare::Within, 1, 1, 0, "s"}, "Hot Start"},
    };
    EXPECT_EQ(load.plan, expected);
}

// The line named is where the fault can be put right. A bad value names its own line; a missing
// Operator, Measurement or Name names the section's header; a missing bound names the Operator
// line that calls for it. A file without a [Plan] section has no such line, so its message carries
// no number.
TEST_F(TestPlanFileTest, EveryFaultRefusesTheWholeFileWithItsLine)
{
    const std::string plan = "[Plan]\nName=P\n";
    const std::string limit = plan + "[Limit.A]\n"; // its first key is line 4
    const std::string p95 = limit + "Measurement=ttff.p95\n"; // then line 5
    const struct {
        std::string file;
        std::string error;
    } cases[] = {
        {p95 + "Operator=<=\nHigh=45\n[Limit.B]\nMeasurement=ttff.p99\n",
         "TestPlan.ini line 8: unknown measurement \"ttff.p99\""},
        {p95 + "Operator=<=\nHigh=4S\n", "TestPlan.ini line 6: High is not a number: \"4S\""},
        {p95 + "Operator=in\nLow=50\nHigh=45\n", "TestPlan.ini line 6: Low 50 is above High 45"},
        {p95 + "High=45\n", "TestPlan.ini line 3: [Limit.A] has no Operator"},
        {limit + "Operator=<=\nHigh=45\n", "TestPlan.ini line 3: [Limit.A] has no Measurement"},
        {p95 + "Operator=<\nHigh=45\n", "TestPlan.ini line 5: unknown Operator \"<\", not <=, >= or in"},
        {p95 + "Operator=<=\nLow=10\n", "TestPlan.ini line 5: Operator <= needs High"},
        {p95 + "Operator=>=\nLow=10\nHigh=45\n", "TestPlan.ini line 7: High does not go with Operator >="},
        {p95 + "Operator=in\nHigh=45\n", "TestPlan.ini line 5: Operator in needs Low"},
        {p95 + "Operator=<=\nHigh=45\nMarginal=-1\n", "TestPlan.ini line 7: Marginal -1 is negative"},
        {p95 + "Operator=<=\nHigh=45\nUnit=ms\n", "TestPlan.ini line 7: ttff.p95 is in s, not \"ms\""},
        {limit + "Measurement=success.rate\nOperator=>=\nLow=95\nUnit=%\n",
         "TestPlan.ini line 7: success.rate is in share, not \"%\""},
        {p95 + "Operator=<=\nHigh=45\nHihg=40\n", "TestPlan.ini line 7: unknown key \"Hihg\" in [Limit.A]"},
        {p95 + "Operator=<=\nhigh=45\nHIGH=40\n",
         "TestPlan.ini line 7: High is given twice in [Limit.A] (the first is on line 6)"},
        {p95 + "Start=Colt\nOperator=<=\nHigh=45\n",
         "TestPlan.ini line 5: unknown Start \"Colt\", not Warm, Cold or Hot"},
        {p95 + "Operator=<=\nHigh 45\n", "TestPlan.ini line 6: neither a [section] nor a key=value line"},
        {limit + "Measurement=error.horizontal\nOperator=<=\nHigh=5\n",
         "TestPlan.ini line 4: error.horizontal needs ReferenceLatitude and ReferenceLongitude in [Plan]"},
        {p95 + "Operator=<=\nHigh=45\n[Limit.a]\n",
         "TestPlan.ini line 7: a second [Limit.a] section (the first is on line 3)"},
        {plan + "[Limit.]\n", "TestPlan.ini line 3: a limit without a name: [Limit.]"},
        {plan + "[Limits.A]\n", "TestPlan.ini line 3: unknown section [Limits.A], not [Plan] or [Limit.NAME]"},
        {plan + "[plan]\n", "TestPlan.ini line 3: a second [Plan] section (the first is on line 1)"},
        {plan + "SerialPattern=^SN[0-9\n",
         "TestPlan.ini line 3: SerialPattern is not a regular expression: \"^SN[0-9\""},
        {plan + "AskSerial=yes\n", "TestPlan.ini line 3: AskSerial is not 0 or 1: \"yes\""},
        {plan + "AskSerail=1\n", "TestPlan.ini line 3: unknown key \"AskSerail\" in [Plan]"},
        {plan + "ReferenceLongitude=121.4\n", "TestPlan.ini line 3: ReferenceLongitude without ReferenceLatitude"},
        {plan + "ReferenceLatitude=91\nReferenceLongitude=121.4\n",
         "TestPlan.ini line 3: ReferenceLatitude 91 is beyond +-90 degrees"},
        {"Name=P\n[Plan]\n", "TestPlan.ini line 1: \"Name\" is outside any section"},
        {"[Plan]\nName=   ; none yet\n", "TestPlan.ini line 1: [Plan] has no Name"},
        {"[Limit.A]\nMeasurement=ttff.p95\nOperator=<=\nHigh=45\n", "TestPlan.ini: no [Plan] section"},
        {"", "TestPlan.ini: no [Plan] section"},
    };
    for (const auto& c : cases) {
        // The file's text serves as the row's name, as the rows have no other label.
        SCOPED_TRACE(c.file);
        const TestPlanLoad load = Load(c.file);
        EXPECT_EQ(load.error, c.error);
        // No part of the plan may come through beside an error, even where the sections before the
        // fault were sound, such as [Limit.A] ahead of the bad [Limit.B].
        EXPECT_EQ(load.plan, std::nullopt);
    }
}

// A folder without a plan has none; a plan the operator named must be
// there; a file that is there but cannot be read is never taken for none.
TEST_F(TestPlanFileTest, AMissingPlanIsNoPlanOnlyWhereOneMayBe)
{
    // Must come before anything is written to the folder. Error and plan are both empty here, so a
    // missing plan alone does not tell a caller that loading failed; the error has to be looked at
    // too.
    TestPlanLoad load = TestPlanFile::InFolder(m_dir.Path());
    EXPECT_EQ(load.error, "");
    EXPECT_EQ(load.plan, std::nullopt);

    // The same absence is an error once the file is named. The message gives the file name without
    // its folder.
    load = TestPlanFile::Named(m_dir / "RX10.ini");
    EXPECT_EQ(load.error, "RX10.ini: no such file");
    EXPECT_EQ(load.plan, std::nullopt);

    // Now the file exists, and its faults are reported under its own name, RX10.ini, not under the
    // default TestPlan.ini.
    WriteFileBytes(m_dir / "RX10.ini", "[Plan]\nName=RX10\nKeepCapture=2\n");
    EXPECT_EQ(TestPlanFile::Named(m_dir / "RX10.ini").error, "RX10.ini line 3: KeepCapture is not 0 or 1: \"2\"");

    // A directory under the plan's name is present but cannot be read as a plan. It must give an
    // error, unlike the first call on the empty folder, or runs would go on as if no plan had been
    // meant.
    std::filesystem::create_directory(m_dir / TestPlanFile::kName);
    load = TestPlanFile::InFolder(m_dir.Path());
    EXPECT_EQ(load.error, "TestPlan.ini: not a regular file");
    EXPECT_EQ(load.plan, std::nullopt);
}

} // namespace
} // namespace vantrel
