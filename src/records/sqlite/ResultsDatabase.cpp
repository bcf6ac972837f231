/*
 * Forwards the interface's Open to the SQLite implementation, so that callers need to include no
 * SQLite header themselves.
 */
#include "records/ResultsDatabase.h"

#include "records/sqlite/SqliteResultsDatabase.h"

namespace vantrel {

DatabaseResult<std::unique_ptr<ResultsDatabase>> ResultsDatabase::Open(const std::string& path,
                                                                      std::chrono::milliseconds busyTimeout)
{
    return SqliteResultsDatabase::Open(path, busyTimeout);
}

} // namespace vantrel
