#pragma once
// One prepared SQL statement: values bound by position (?1, ?2, ...) and
// read back by column. Every value from outside comes in by binding, never
// as part of the SQL text. Failures throw SqliteError.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel {

class SqliteStatement {
public:
    // `fail` makes the error of a failed call from SQLite's code and text.
    using Failure = std::function<std::string(int code, const std::string& message)>;

    SqliteStatement(sqlite3* db, std::string_view sql, Failure fail);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void Bind(int index, std::string_view text);
    void Bind(int index, std::int64_t value);
    void Bind(int index, int value) { Bind(index, static_cast<std::int64_t>(value)); }
    void Bind(int index, bool value) { Bind(index, static_cast<std::int64_t>(value ? 1 : 0)); }
    void Bind(int index, double value);
    void Bind(int index, const std::optional<double>& value);
    void Bind(int index, const std::optional<int>& value);
    void Bind(int index, const std::optional<std::string>& text);
    void BindNull(int index);

    // True with a row to read, false when the statement is done.
    bool Step();
    // Steps a statement that gives no rows to its end.
    void Run();
    // Ready for the next use: no row held open, no value bound.
    void Reset();

    bool IsNull(int column) const;
    std::string Text(int column) const; // "" for NULL
    std::int64_t Int64(int column) const;
    int Int(int column) const { return static_cast<int>(Int64(column)); }
    bool Flag(int column) const { return Int64(column) != 0; }
    double Double(int column) const;
    std::optional<double> OptionalDouble(int column) const;
    std::optional<int> OptionalInt(int column) const;

private:
    void Check(int code) const;

    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    Failure m_fail;
};

} // namespace vantrel
