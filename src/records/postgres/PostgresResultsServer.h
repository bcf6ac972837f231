#pragma once
// ResultsServer on a PostgreSQL server through libpq (see ResultsServer.h);
// the SQL lives in ServerSchema and ServerRows.
#include "records/ResultsServer.h"
#include "records/postgres/PgConnection.h"

#include <memory>

namespace vantrel {

class PostgresResultsServer final : public ResultsServer {
public:
    explicit PostgresResultsServer(std::unique_ptr<PgConnection> connection);

    WriteError Send(const TestRun& run) override;
    WriteError Heartbeat(const StationBeat& beat) override;
    bool RunRefused() const override { return m_runRefused; }
    bool Broken() const override { return m_connection->Broken(); }

private:
    // The run's statements inside the open transaction; the failure's text.
    WriteError Insert(const TestRun& run);
    // The failure's text; notes whether it was the run's values.
    WriteError Failed(const PgResult& result);

    std::unique_ptr<PgConnection> m_connection;
    bool m_runRefused = false;
};

} // namespace vantrel
