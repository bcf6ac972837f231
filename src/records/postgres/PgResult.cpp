/*
 * Judges a libpq result once, in the constructor, and keeps the verdict as text: an empty
 * m_failure means success, so each failing path has to leave some words in it. The accessors then
 * read cells straight from the owned result and give zero or none when no result came.
 */
#include "records/postgres/PgResult.h"

#include <libpq-fe.h>

#include <cstdlib>

namespace vantrel {

namespace {

// libpq's messages end in a line feed and may run over several lines
// (DETAIL, HINT): the first line says it.
std::string FirstLine(const char* text)
{
    std::string line = text ? text : "";
    const auto end = line.find('\n');
    if (end != std::string::npos)
        line.erase(end);
    return line;
}

} // namespace

void PgResult::Free::operator()(pg_result* result) const
{
    PQclear(result);
}

PgResult::PgResult(pg_result* result, std::string failure) : m_result(result), m_failure(std::move(failure))
{
    if (!m_result) {
        if (m_failure.empty())
            m_failure = "no answer from the server";
        return;
    }
    const ExecStatusType status = PQresultStatus(m_result.get());
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        // A failure text handed in along with a good result has to go, or Ok() would deny the
        // success.
        m_failure.clear();
        return;
    }
    const char* primary = PQresultErrorField(m_result.get(), PG_DIAG_MESSAGE_PRIMARY);
    m_failure = FirstLine(primary ? primary : PQresultErrorMessage(m_result.get()));
    if (m_failure.empty())
        m_failure = PQresStatus(status);
    const char* state = PQresultErrorField(m_result.get(), PG_DIAG_SQLSTATE);
    m_sqlState = state ? state : "";
}

int PgResult::Rows() const
{
    return m_result ? PQntuples(m_result.get()) : 0;
}

int PgResult::Columns() const
{
    return m_result ? PQnfields(m_result.get()) : 0;
}

std::optional<std::string> PgResult::Value(int row, int column) const
{
    // A cell past the last row or column reads the same as NULL.
    if (!m_result || row >= PQntuples(m_result.get()) || column >= PQnfields(m_result.get()) ||
        PQgetisnull(m_result.get(), row, column))
        return std::nullopt;
    return std::string(PQgetvalue(m_result.get(), row, column));
}

int PgResult::Changed() const
{
    const char* count = m_result ? PQcmdTuples(m_result.get()) : "";
    // libpq gives an empty string for commands without a row count, such as BEGIN; that counts as
    // 0.
    return *count ? std::atoi(count) : 0;
}

} // namespace vantrel
