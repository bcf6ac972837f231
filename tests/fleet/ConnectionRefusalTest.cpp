// A password inside the connection string is refused before any
// connection is tried, in each of the forms libpq reads one, and the
// refusal never repeats it.
#include "fleet/FleetServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(ConnectionRefusalTest, APasswordInAnyFormIsRefusedWithoutRepeatingIt)
{
    const char* withPassword[] = {
        "postgresql://fleet:s3cretpw@db.example/vantrel",
        "postgresql://fleet@db.example/vantrel?password=s3cretpw",
        "postgres://fleet:s3cretpw@/vantrel?host=/run/pg",
        "host=db.example dbname=vantrel user=fleet password=s3cretpw",
        "service=line3 password='s3cretpw'",
    };
    for (const char* conninfo : withPassword) {
        const auto refusal = FleetServer::RefusalOf(conninfo);
        ASSERT_TRUE(refusal) << conninfo;
        EXPECT_THAT(*refusal, HasSubstr(".pgpass")) << conninfo;
        EXPECT_THAT(*refusal, HasSubstr("PGSERVICEFILE"));
        EXPECT_THAT(*refusal, Not(HasSubstr("s3cretpw")));
        const auto connected = FleetServer::Connect(conninfo); // refused before it tries
        EXPECT_FALSE(connected);
        EXPECT_THAT(connected.error, Not(HasSubstr("s3cretpw")));
    }
}

TEST(ConnectionRefusalTest, StringsWithoutAPasswordMayBeTried)
{
    const char* allowed[] = {
        "postgresql://fleet@db.example:5433/vantrel?sslmode=verify-full",
        "service=line3",
        "host=db.example dbname=vantrel user=fleet sslmode=require",
        "postgresql:///vantrel",
        "postgresql://fleet:@db.example/vantrel", // an empty password: libpq keeps none, nothing to hide
    };
    for (const char* conninfo : allowed)
        EXPECT_FALSE(FleetServer::RefusalOf(conninfo)) << conninfo;
}

TEST(ConnectionRefusalTest, AMalformedStringIsRefusedWithoutQuotingIt)
{
    // libpq's own message would quote the word after "password".
    for (const char* conninfo : {"password s3cretpw", "postgresql://fleet@db.example:notaport/x?password=s3cretpw", ""}) {
        const auto refusal = FleetServer::RefusalOf(conninfo);
        ASSERT_TRUE(refusal) << conninfo;
        EXPECT_THAT(*refusal, Not(HasSubstr("s3cretpw")));
    }
}

} // namespace
} // namespace vantrel
