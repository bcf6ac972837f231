#include "records/sqlite/SqliteStatement.h"

#include "records/sqlite/SqliteError.h"

#include <sqlite3.h>

namespace vantrel {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql, Failure fail) : m_db(db), m_fail(std::move(fail))
{
    // Kept for many uses: SQLite lays it out for that.
    Check(sqlite3_prepare_v3(m_db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                             &m_statement, nullptr));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

void SqliteStatement::Check(int code) const
{
    if (code != SQLITE_OK)
        throw SqliteError(m_fail(code, sqlite3_errmsg(m_db)));
}

void SqliteStatement::Bind(int index, std::string_view text)
{
    // The length given: a text with a NUL byte in it is kept whole.
    Check(sqlite3_bind_text64(m_statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void SqliteStatement::Bind(int index, std::int64_t value)
{
    Check(sqlite3_bind_int64(m_statement, index, value));
}

void SqliteStatement::Bind(int index, double value)
{
    Check(sqlite3_bind_double(m_statement, index, value));
}

void SqliteStatement::Bind(int index, const std::optional<double>& value)
{
    value ? Bind(index, *value) : BindNull(index);
}

void SqliteStatement::Bind(int index, const std::optional<int>& value)
{
    value ? Bind(index, *value) : BindNull(index);
}

void SqliteStatement::Bind(int index, const std::optional<std::string>& text)
{
    text ? Bind(index, std::string_view(*text)) : BindNull(index);
}

void SqliteStatement::BindNull(int index)
{
    Check(sqlite3_bind_null(m_statement, index));
}

bool SqliteStatement::Step()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    const std::string message = sqlite3_errmsg(m_db);
    // A failed statement holds nothing open once reset.
    sqlite3_reset(m_statement);
    throw SqliteError(m_fail(code, message));
}

void SqliteStatement::Run()
{
    while (Step()) {
    }
}

void SqliteStatement::Reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

bool SqliteStatement::IsNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

std::string SqliteStatement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // Bytes asked for after the text: the length of the text as converted.
    const int bytes = sqlite3_column_bytes(m_statement, column);
    return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

std::int64_t SqliteStatement::Int64(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteStatement::Double(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

std::optional<double> SqliteStatement::OptionalDouble(int column) const
{
    return IsNull(column) ? std::nullopt : std::optional(Double(column));
}

std::optional<int> SqliteStatement::OptionalInt(int column) const
{
    return IsNull(column) ? std::nullopt : std::optional(Int(column));
}

} // namespace vantrel
