#include "stats/TrialCsv.h"
#include "platform/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

using vantrel::GeoPosition;
using vantrel::TemporaryDirectory;
using vantrel::TrialCsv;
using vantrel::TrialRecord;

namespace {

TrialRecord Passed()
{
    TrialRecord r;
    r.trial = 3;
    r.startType = "Cold Start";
    r.model = "RX10";
    r.port = "/dev/pts/7";
    r.passed = true;
    r.ttff = 31.2;
    r.timeOfDay = "2024-05-02T10:00:40";
    r.averageCn0 = 41.5;
    r.usedSatellites = 8;
    r.firstFix = GeoPosition{48.11731, -11.5167, 545.4};
    return r;
}

TEST(TrialCsv, RecordsSurviveWriteAndRead)
{
    TrialRecord timeout;
    timeout.trial = 4;
    timeout.startType = "Warm Start";
    timeout.model = "RX30";
    timeout.port = "ttyUSB0";
    timeout.timeOfDay = "2024-05-02T10:02:50";
    TrialRecord awkward = Passed();
    awkward.port = "odd,\"port\"\nname";
    awkward.chipReport = true;
    awkward.ttff = 12.53;
    awkward.firstFix->altitude.reset();
    TrialRecord noPosition = Passed();
    noPosition.firstFix.reset();
    noPosition.averageCn0.reset();
    noPosition.usedSatellites = 0;
    TrialRecord emptyStartType = timeout;
    emptyStartType.startType = "";
    TrialRecord systems = Passed();
    systems.systems = {{'G', 11, 9, 42.1}, {'R', 6, 5, std::nullopt}, {'E', 4, 0, std::nullopt}};
    TrialRecord wire = systems;
    wire.wireTtffMs = 30512.3;
    wire.noFixMs = 812.4;
    wire.chipTtff = 30.42;
    wire.epochs = 31;
    wire.checksumErrors = 2;
    TrialRecord wireTimeout = timeout;
    wireTimeout.noFixMs = 0.0;
    wireTimeout.epochs = 0;
    wireTimeout.checksumErrors = 0;
    TrialRecord identity = wire;
    identity.moduleId = "A1B2C3D4E5";
    identity.firmware = "3.1.2";
    TrialRecord firmwareOnly = timeout;
    firmwareOnly.firmware = " V2.1, build \"7\" rc ";

    const struct {
        const char* name;
        TrialRecord record;
    } rows[] = {{"pass", Passed()},
                {"timeout", timeout},
                {"quoted port, chip TTFF, no altitude", awkward},
                {"pass without position or C/N0", noPosition},
                {"empty start type", emptyStartType},
                {"counts by system", systems},
                {"timed on the wire, chip TTFF, epochs, checksum errors", wire},
                {"timeout with no fix timed, and zero counts", wireTimeout},
                {"module id and firmware", identity},
                {"firmware with commas, quotes and spaces, no module id", firmwareOnly}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream in(TrialCsv::Header() + TrialCsv::Row(row.record));
        const auto records = TrialCsv::Read(in);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], row.record);
    }
}

TEST(TrialCsv, AppendWritesTheHeaderOnlyIntoANewFile)
{
    const TemporaryDirectory dir("vantrel-stats");
    const std::string path = (dir / "ttff.csv").string();
    ASSERT_TRUE(TrialCsv::Append(path, Passed()));
    TrialRecord second = Passed();
    second.trial = 4;
    ASSERT_TRUE(TrialCsv::Append(path, second));

    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), TrialCsv::Header() + TrialCsv::Row(Passed()) + TrialCsv::Row(second));
    EXPECT_EQ(TrialCsv::ReadFile(path).size(), 2u);
    EXPECT_FALSE(TrialCsv::Append((dir / "missing" / "ttff.csv").string(), Passed()));
}

// The module's text may hold anything; each control character becomes
// U+FFFD, and the row stays one line that reads back.
TEST(TrialCsv, ControlCharactersOfTheModuleKeepTheRowOnOneLine)
{
    TrialRecord record = Passed();
    record.moduleId = "A1B2\n";
    record.firmware = "V1.0\r\nX\x01\tY\x7f,\"Z\"";
    const std::string row = TrialCsv::Row(record);
    EXPECT_EQ(row.find_first_of("\r\x01\t\x7f"), std::string::npos) << row;
    EXPECT_EQ(row.find('\n'), row.size() - 1) << row;

    std::istringstream in(TrialCsv::Header() + row + TrialCsv::Row(Passed()));
    const auto records = TrialCsv::Read(in);
    ASSERT_EQ(records.size(), 2u);
    const std::string replaced = "\xEF\xBF\xBD";
    EXPECT_EQ(records[0].moduleId, "A1B2" + replaced);
    EXPECT_EQ(records[0].firmware, "V1.0" + replaced + replaced + "X" + replaced + replaced + "Y" + replaced + ",\"Z\"");
    EXPECT_EQ(records[1], Passed());
}

TEST(TrialCsv, ReadsColumnsByNameAndCrLfLines)
{
    std::istringstream in("result,ttff_s,extra,trial\r\npass,20.5,x,1\r\n\r\ntimeout,,y,2\r\n");
    const auto records = TrialCsv::Read(in);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].trial, 1);
    EXPECT_DOUBLE_EQ(*records[0].ttff, 20.5);
    EXPECT_FALSE(records[1].passed);
}

// A file written before the counts by system (12 columns), before the wire
// timing (14) or before the module's identity (19): rows appended now carry
// fields its header does not name, and read as before, without what the
// header lacks.
TEST(TrialCsv, RowsAppendedToAnOlderFileReadAsBefore)
{
    TrialRecord record = Passed();
    record.systems = {{'G', 11, 9, 42.1}};
    record.wireTtffMs = 30512.3;
    record.noFixMs = 812.4;
    record.chipTtff = 30.4;
    record.epochs = 31;
    record.checksumErrors = 0;
    record.moduleId = "A1B2C3D4E5";
    record.firmware = "3.1.2";
    TrialRecord withoutIdentity = record;
    withoutIdentity.moduleId.clear();
    withoutIdentity.firmware.clear();
    TrialRecord withoutWire = withoutIdentity;
    withoutWire.wireTtffMs.reset();
    withoutWire.noFixMs.reset();
    withoutWire.chipTtff.reset();
    withoutWire.epochs.reset();
    withoutWire.checksumErrors.reset();
    TrialRecord withoutSystems = withoutWire;
    withoutSystems.systems.clear();

    const struct {
        const char* name;
        const char* lastColumn;
        TrialRecord expected;
    } files[] = {{"12 columns", "alt_m", withoutSystems},
                 {"14 columns", "systems", withoutWire},
                 {"19 columns", "checksum_errors", withoutIdentity}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        std::string oldHeader = TrialCsv::Header();
        oldHeader.erase(oldHeader.find(file.lastColumn) + std::string(file.lastColumn).size());
        std::istringstream in(oldHeader + "\n" + TrialCsv::Row(record));
        const auto records = TrialCsv::Read(in);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], file.expected);
    }
}

// The station appends to the ttff.csv it finds: a file of 19 columns keeps
// its header and every row it held, and reads on.
TEST(TrialCsv, AnOlderFileOnDiskTakesNewRows)
{
    const TemporaryDirectory dir("vantrel-stats");
    const std::string path = (dir / "ttff.csv").string();
    std::filesystem::copy_file(STATS_FIXTURE_DIR "/ttff-wire.csv", path);
    const std::vector<TrialRecord> before = TrialCsv::ReadFile(path);
    std::stringstream old;
    old << std::ifstream(path).rdbuf();

    TrialRecord record = Passed();
    record.moduleId = "A1B2C3D4E5";
    record.firmware = "V2.1, build \"7\"";
    ASSERT_TRUE(TrialCsv::Append(path, record));
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(), old.str() + TrialCsv::Row(record));

    std::vector<TrialRecord> expected = before;
    record.moduleId.clear();
    record.firmware.clear();
    expected.push_back(record);
    EXPECT_EQ(TrialCsv::ReadFile(path), expected);
}

TEST(TrialCsv, NamesTheLineItCannotRead)
{
    const std::string header = "trial,result,ttff_s\n1,pass,30\n";
    const struct {
        const char* name;
        std::string text;
        const char* message;
    } rows[] = {
        {"unknown result", header + "2,fixed,31\n", "line 3: result"},
        {"TTFF not a number", header + "2,pass,3O.1\n", "line 3: column ttff_s"},
        {"pass without TTFF", header + "2,pass,\n", "line 3: a passed trial"},
        {"not our header", "a,b,c\n1,2,3\n", "line 1"},
        {"a system count without its numbers", "result,ttff_s,systems\npass,30,G:9\n", "line 2: systems"},
        {"epochs not a whole number", "result,ttff_s,epochs\npass,30,31.5\n", "line 2: column epochs"},
        {"negative checksum errors", "result,ttff_s,checksum_errors\npass,30,-1\n", "line 2: column checksum_errors"},
        {"wire TTFF not a number", "result,ttff_s,wire_ttff_ms\npass,30,3O512\n", "line 2: column wire_ttff_ms"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::istringstream in(row.text);
        try {
            TrialCsv::Read(in);
            ADD_FAILURE() << "read without error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
        }
    }
}

} // namespace
