// The command line: what it refuses, and the TTFF forms it takes.
#include <gtest/gtest.h>

#include "sim/SimFixture.h"
#include "sim/TtffModel.h"

using namespace std::chrono_literals;

namespace vantrel::simtest {
namespace {

TEST(TtffRangeTest, ParsesRangesAndFixedValuesAndRefusesTheRest)
{
    struct Row {
        const char* text;
        bool ok;
        double min, max;
    };
    const Row rows[] = {
        {"25-32", true, 25, 32}, {"1.5-2.5", true, 1.5, 2.5}, {"7", true, 7, 7}, {"0", true, 0, 0},
        {"5-5", true, 5, 5},     {"5-3", false, 0, 0},        {"", false, 0, 0}, {"-3", false, 0, 0},
        {"a-b", false, 0, 0},    {"3-", false, 0, 0},         {"3x", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const auto range = sim::TtffModel::ParseRange(row.text);
        ASSERT_EQ(range.has_value(), row.ok);
        if (range) {
            EXPECT_DOUBLE_EQ(range->min, row.min);
            EXPECT_DOUBLE_EQ(range->max, row.max);
        }
    }
}

using SimOptionsTest = SimFixture;

TEST_F(SimOptionsTest, RefusesAWrongCommandLineWithAMessage)
{
    struct Row {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Row> rows = {
        {{"--model", "RX99"}, "unknown model RX99"},
        {{"--ttff-warm", "5-3"}, "expected seconds A-B or A"},
        {{"--garbage", "2"}, "--garbage"},
        {{"--rate", "0"}, "--rate"},
        {{"--talkers", "gl"}, "expected talkers gp or gn, not gl"},
        {{"pair", "--count", "11"}, "--count"},
        {{"--replay", "/no/such/capture.log"}, "--replay"},
        {{"--protocol", "nmea"}, "--protocol"},
        {{"--binary", "sirf"}, "--binary"},
        {{"--quality", "9"}, "--quality"},
        {{"--pair-result", "6"}, "--pair-result"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.args.front() + " " + row.args.back());
        SimProcess sim(SimProcess::Executable(), row.args, DeviceMap());
        EXPECT_NE(sim.Wait(10s), 0);
        EXPECT_NE(sim.Stderr().find(row.message), std::string::npos) << sim.Stderr();
    }
}

} // namespace
} // namespace vantrel::simtest
