/*
 * Passes each query to the PostgreSQL layer's connection and copies its result, cell by cell, into
 * the rows the fleet code reads.
 */
#include "fleet/postgres/PgFleetServer.h"

namespace vantrel {

PgFleetServer::PgFleetServer(std::unique_ptr<PgConnection> connection) : m_connection(std::move(connection)) {}

DatabaseResult<QueryRows> PgFleetServer::Query(const std::string& sql, const std::vector<std::string>& parameters)
{
    const PgResult result = m_connection->Execute(sql, PgConnection::Values(parameters.begin(), parameters.end()));
    if (!result.Ok())
        return {std::nullopt, "results server: " + result.Failure()};
    QueryRows answer;
    for (int row = 0; row < result.Rows(); ++row) {
        // Taken anew for each row, because the next emplace_back may move the rows.
        auto& values = answer.rows.emplace_back();
        for (int column = 0; column < result.Columns(); ++column)
            values.push_back(result.Value(row, column));
    }
    return {std::move(answer), {}};
}

} // namespace vantrel
