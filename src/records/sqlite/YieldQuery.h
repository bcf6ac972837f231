#pragma once
// The yield of results.db's finished runs by station, day, firmware or plan
// (see YieldGroup). The counts come from one SQL query; the TTFF
// percentiles from the passed trials streamed in order of group and TTFF,
// one group's TTFFs held at a time. Throws SqliteError.
#include "records/ResultsDatabase.h"
#include "records/sqlite/SqliteConnection.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

class YieldQuery {
public:
    static std::vector<YieldGroup> Run(SqliteConnection& db, YieldBy by);

    // A group's values of the two key expressions.
    using Key = std::pair<std::string, std::string>;

private:
    struct Sql {
        std::string counts; // a row per group: keys, runs, passed, unfinished, modules, first passes
        std::string ttffs;  // a row per passed trial: keys, TTFF, by keys then TTFF
    };
    static const Sql& SqlOf(YieldBy by);
    static Sql Make(const std::string& firstKey, const std::string& secondKey);
    // The groups in order, and where each key's group is among them.
    static std::vector<YieldGroup> Counts(SqliteConnection& db, const Sql& sql, std::map<Key, std::size_t>& where);
    static void AddPercentiles(SqliteConnection& db, const Sql& sql, const std::map<Key, std::size_t>& where,
                               std::vector<YieldGroup>& groups);
};

} // namespace vantrel
