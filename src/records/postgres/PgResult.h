#pragma once
// The answer of one statement sent to the PostgreSQL server: its rows, or
// why there are none (the server's message, or the connection's when no
// answer came). Owns libpq's PGresult and frees it.
#include <memory>
#include <optional>
#include <string>

struct pg_result;

namespace vantrel {

class PgResult {
public:
    // A result that libpq gave; none (a null pointer) when no answer came,
    // and `failure` says why.
    PgResult(pg_result* result, std::string failure);

    // The statement was done (a command, or rows returned).
    bool Ok() const { return m_failure.empty(); }
    // Why not: the server's message, one line, without libpq's decoration.
    const std::string& Failure() const { return m_failure; }
    // The five-character SQLSTATE of a failure the server reported; empty
    // when the connection failed before the server answered.
    const std::string& SqlState() const { return m_sqlState; }
    int Rows() const;
    int Columns() const;
    // The value at row, column as text; none for NULL.
    std::optional<std::string> Value(int row, int column) const;
    // The number of rows a command changed (INSERT, UPDATE).
    int Changed() const;

private:
    struct Free {
        void operator()(pg_result* result) const;
    };
    std::unique_ptr<pg_result, Free> m_result;
    std::string m_failure;
    std::string m_sqlState;
};

} // namespace vantrel
