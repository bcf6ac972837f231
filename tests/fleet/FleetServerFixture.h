#pragma once
// A throw-away server holding the results schema and the sample line of
// tests/data/fleet, with a login `fleet_reader` that has the report role's
// rights (SELECT) and nothing else.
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
        m_server->LoadFile(VANTREL_TESTDATA_DIR "/fleet/contract-schema.sql");
        m_server->LoadFile(VANTREL_TESTDATA_DIR "/fleet/sample-line.sql");
        m_server->Psql(std::string("CREATE ROLE ") + kReader + " LOGIN IN ROLE vantrel_report");
    }

    TemporaryPostgres& Server() { return *m_server; }

private:
    std::unique_ptr<TemporaryPostgres> m_server;
};

} // namespace vantrel
