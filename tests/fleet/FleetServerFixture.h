#pragma once
// A throw-away server holding the results schema, made as `db init` makes
// it, and the sample line of tests/data/fleet, with a login `fleet_reader` that has the report role's
// rights (SELECT) and nothing else.
#include "records/ResultsServer.h"
#include "support/TemporaryPostgres.h"

#include <gtest/gtest.h>

#include <memory>

namespace vantrel {

class FleetServerFixture : public testing::Test {
protected:
    static constexpr const char* kReader = "fleet_reader";

    void SetUp() override
    {
        m_server = std::make_unique<TemporaryPostgres>();
        const auto schema = ResultsServer::Prepare(m_server->Socket());
        ASSERT_TRUE(schema) << schema.error;
        m_server->LoadFile(VANTREL_TESTDATA_DIR "/fleet/sample-line.sql");
        m_server->Admin(std::string("CREATE ROLE ") + kReader + " LOGIN IN ROLE vantrel_report");
    }

    TemporaryPostgres& Server() { return *m_server; }

private:
    std::unique_ptr<TemporaryPostgres> m_server;
};

} // namespace vantrel
