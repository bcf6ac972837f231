#pragma once
// A finished run as the results server's rows (ServerSchema): the values
// of its INSERT statements, bound as text, and the statements themselves,
// each of them made by the program with placeholders alone.
//
// Times: results.db keeps the station's local time without a zone; the
// server keeps timestamptz, so each is sent with its UTC offset as the
// station's time zone gave it at that moment.
#include "records/TestRun.h"
#include "records/postgres/PgConnection.h"

#include <string>

namespace vantrel {

class ServerRows {
public:
    // A statement and the values of its placeholders.
    struct Insert {
        std::string sql;
        PgConnection::Values values;
    };

    // The run's row; a run the server has already is left as it is.
    static Insert Run(const TestRun& run);
    // Its limits and its trials, each in one statement (none when the run
    // has none), up to kRowsPerStatement rows a statement.
    static std::vector<Insert> Limits(const TestRun& run);
    static std::vector<Insert> Trials(const TestRun& run);
    static constexpr std::size_t kRowsPerStatement = 500;

    // "YYYY-MM-DDTHH:MM:SS" of local time as "YYYY-MM-DD HH:MM:SS+HH:MM";
    // none for an empty or unreadable text.
    static std::optional<std::string> Timestamp(const std::string& localTime);

private:
    static std::string Placeholders(std::size_t rows, std::size_t columns);
    static std::vector<Insert> Chunked(const std::string& head, std::size_t columns,
                                       const std::vector<PgConnection::Values>& rows);
};

} // namespace vantrel
