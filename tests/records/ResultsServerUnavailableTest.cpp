// A build without libpq (the Windows one) sends nothing, and says so.
#include "records/ResultsServer.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ResultsServerUnavailable, EveryCallSaysSo)
{
    const char* const kUnavailable = "The results server is not available in this build.";
    EXPECT_EQ(ResultsServer::Refusal("service=line3"), kUnavailable);
    EXPECT_EQ(ResultsServer::Connect("service=line3").error, kUnavailable);
    EXPECT_EQ(ResultsServer::Prepare("service=line3").error, kUnavailable);
    EXPECT_FALSE(ResultsServer::HoldsPassword("postgresql://a:b@h/d"));
}

} // namespace
} // namespace vantrel
