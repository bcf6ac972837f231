/*
 * Runs SQL on one open libpq connection and copies the answer into rows that no longer depend on
 * libpq's memory. Query binds the values, checks the status and only then reads cells, while its
 * failures pass through MessageOf for a readable reason.
 */
#include "fleet/libpq/LibpqFleetServer.h"

namespace vantrel {

namespace {

// Frees the result on every way out of Query, the error return included.
struct ResultClear {
    void operator()(PGresult* result) const { PQclear(result); }
};

} // namespace

LibpqFleetServer::LibpqFleetServer(PGconn* connection) : m_connection(connection) {}

std::string LibpqFleetServer::MessageOf(const char* message)
{
    std::string text = message ? message : "";
    // Text made only of blanks and line ends shrinks to nothing and gets the fallback below.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "the server gave no reason" : text;
}

DatabaseResult<QueryRows> LibpqFleetServer::Query(const std::string& sql, const std::vector<std::string>& parameters)
{
    // These pointers borrow from the caller's strings, which outlive the blocking call.
    std::vector<const char*> values;
    for (const std::string& value : parameters)
        values.push_back(value.c_str());
    const std::unique_ptr<PGresult, ResultClear> result(PQexecParams(m_connection.get(), sql.c_str(),
                                                                     static_cast<int>(values.size()), nullptr,
                                                                     values.data(), nullptr, nullptr, 0));
    const ExecStatusType status = PQresultStatus(result.get());
    // PGRES_COMMAND_OK is the success of statements that return no rows, such as BEGIN and COMMIT.
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        // A null result (no memory, the connection gone) has its reason on the connection.
        const char* reason = result ? PQresultErrorMessage(result.get()) : PQerrorMessage(m_connection.get());
        return {std::nullopt, "results server: " + MessageOf(reason)};
    }
    QueryRows answer;
    const int columns = PQnfields(result.get());
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        auto& values = answer.rows.emplace_back();
        for (int column = 0; column < columns; ++column) {
            // PQgetvalue gives an empty string for NULL as well, so only this test keeps the two
            // apart.
            if (PQgetisnull(result.get(), row, column))
                values.emplace_back(std::nullopt);
            else
                values.emplace_back(std::string(PQgetvalue(result.get(), row, column),
                                                static_cast<std::size_t>(PQgetlength(result.get(), row, column))));
        }
    }
    return {std::move(answer), {}};
}

} // namespace vantrel
