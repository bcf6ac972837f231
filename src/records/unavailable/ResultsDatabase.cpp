#include "records/ResultsDatabase.h"

namespace vantrel {

// Built without SQLite (the Windows build): a station keeps no results
// database, and a command that reads one says so.
DatabaseResult<std::unique_ptr<ResultsDatabase>> ResultsDatabase::Open(const std::string&, std::chrono::milliseconds)
{
    return {std::nullopt, "The results database is not available in this build."};
}

} // namespace vantrel
