#pragma once
// A results server of the test's own (TemporaryPostgres) with the schema made,
// two station logins, and an outbox (results.db in a temporary folder)
// filled with finished runs through the database's own calls.
#include "platform/TemporaryDirectory.h"
#include "records/ResultsDatabase.h"
#include "records/ResultsServer.h"
#include "records/Uuid.h"
#include "records/SampleRuns.h"
#include "support/TemporaryPostgres.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vantrel::records_test {

class ServerRunsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        const auto prepared = ResultsServer::Prepare(m_server.Socket(TemporaryPostgres::kSuperuser));
        ASSERT_TRUE(prepared) << prepared.error;
        m_server.CreateLogin("station1", "secret-one");
        m_server.CreateLogin("station2", "secret-two");
        auto opened = ResultsDatabase::Open((m_dir / "results.db").string());
        ASSERT_TRUE(opened) << opened.error;
        m_outbox = std::move(*opened.value);
    }

    // `count` finished runs of the station, each with two trials and a
    // limit; their ids.
    std::vector<std::string> FillOutbox(int count, const std::string& station = "Bench 1")
    {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            TestRun run = FullRun();
            run.runId = Uuid::NewV4();
            run.station = station;
            run.serial = "SN-" + std::to_string(i % 7);
            run.outcome = i % 3 ? RunOutcome::Pass : RunOutcome::Fail;
            Store(*m_outbox, run);
            ids.push_back(run.runId);
        }
        return ids;
    }

    std::unique_ptr<ResultsServer> Connect(const std::string& conninfo)
    {
        auto connected = ResultsServer::Connect(conninfo);
        EXPECT_TRUE(connected) << connected.error;
        return connected ? std::move(*connected.value) : nullptr;
    }

    // How many rows of these ids the server holds, and whether each id is
    // there exactly once.
    void ExpectOnServerOnce(const std::vector<std::string>& ids)
    {
        EXPECT_EQ(m_server.Value("SELECT count(*) FROM vantrel.runs"), std::to_string(ids.size()));
        std::string missing;
        for (const std::string& id : ids)
            if (m_server.Value("SELECT count(*) FROM vantrel.runs WHERE run_id = '" + id + "'") != "1")
                missing += id + " ";
        EXPECT_EQ(missing, "");
    }

    int Waiting()
    {
        const auto count = m_outbox->UnsentCount();
        EXPECT_TRUE(count) << count.error;
        return count ? *count.value : -1;
    }

    TemporaryPostgres m_server;
    TemporaryDirectory m_dir{"vantrel-outbox"};
    std::unique_ptr<ResultsDatabase> m_outbox;
};

} // namespace vantrel::records_test
