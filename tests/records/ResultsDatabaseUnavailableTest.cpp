// A build without SQLite (the Windows one) keeps no results database.
#include "platform/TemporaryDirectory.h"
#include "records/ResultsDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vantrel {
namespace {

TEST(ResultsDatabaseUnavailable, OpenSaysSoAndMakesNoFile)
{
    const TemporaryDirectory dir("vantrel-results");
    const auto opened = vantrel::ResultsDatabase::Open((dir / "results.db").string());
    EXPECT_FALSE(opened);
    EXPECT_EQ(opened.error, "The results database is not available in this build.");
    EXPECT_FALSE(std::filesystem::exists(dir / "results.db"));
}

} // namespace

} // namespace vantrel
