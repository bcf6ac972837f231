#include "records/postgres/PgTransaction.h"

namespace vantrel {

PgTransaction::PgTransaction(PgConnection& connection)
    : m_connection(connection), m_begin(connection.Execute("BEGIN"))
{
}

PgTransaction::~PgTransaction()
{
    // A broken connection has rolled back on the server's side already.
    if (m_begin.Ok() && !m_done && !m_connection.Broken())
        m_connection.Execute("ROLLBACK");
}

PgResult PgTransaction::Commit()
{
    m_done = true;
    return m_connection.Execute("COMMIT");
}

} // namespace vantrel
