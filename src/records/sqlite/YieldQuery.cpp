#include "records/sqlite/YieldQuery.h"

#include "stats/TtffStatistics.h"

#include <array>
#include <map>
#include <utility>

namespace vantrel {

namespace {

std::string LabelOf(const YieldQuery::Key& key)
{
    return key.second.empty() ? key.first : key.first + " " + key.second;
}

} // namespace

std::vector<YieldGroup> YieldQuery::Run(SqliteConnection& db, YieldBy by)
{
    const Sql& sql = SqlOf(by);
    // Keyed by the key, not the label: two keys may share a label.
    std::map<Key, std::size_t> where;
    std::vector<YieldGroup> groups = Counts(db, sql, where);
    AddPercentiles(db, sql, where, groups);
    return groups;
}

const YieldQuery::Sql& YieldQuery::SqlOf(YieldBy by)
{
    // A group's key is two expressions of the program's own (the second ''
    // when one is enough); nothing of the caller's enters the SQL.
    static const std::array<Sql, 4> kSql = {
        Make("r.station", "''"),
        Make("substr(r.started_at, 1, 10)", "''"),
        Make("r.firmware", "''"),
        Make("r.plan_name", "r.plan_version"),
    };
    return kSql[static_cast<std::size_t>(by)];
}

YieldQuery::Sql YieldQuery::Make(const std::string& firstKey, const std::string& secondKey)
{
    const std::string keys = firstKey + " AS k1, " + secondKey + " AS k2";
    // A module is a serial number; a run without one is a module of its
    // own. Its first run is its earliest finished one in the group.
    const std::string runs =
        "SELECT " + keys + ", r.outcome, r.outcome IS NOT NULL AND row_number() OVER (PARTITION BY " + firstKey +
        ", " + secondKey +
        ", r.serial, CASE WHEN r.serial = '' THEN r.id END, r.outcome IS NULL ORDER BY r.started_at, r.id) = 1 "
        "AS first FROM runs r";
    Sql sql;
    sql.counts = "SELECT k1, k2, count(outcome), count(*) FILTER (WHERE outcome = 'PASS'), "
                 "count(*) FILTER (WHERE outcome IS NULL), count(*) FILTER (WHERE first), "
                 "count(*) FILTER (WHERE first AND outcome = 'PASS') FROM (" +
                 runs + ") GROUP BY k1, k2 ORDER BY k1, k2";
    sql.ttffs = "SELECT " + keys +
                ", t.ttff FROM trials t JOIN runs r ON r.id = t.run "
                "WHERE t.passed AND t.ttff IS NOT NULL AND r.outcome IS NOT NULL ORDER BY k1, k2, t.ttff";
    return sql;
}

std::vector<YieldGroup> YieldQuery::Counts(SqliteConnection& db, const Sql& sql, std::map<Key, std::size_t>& where)
{
    std::vector<YieldGroup> groups;
    auto query = db.Prepared(sql.counts);
    while (query->Step()) {
        Key key{query->Text(0), query->Text(1)};
        YieldGroup group;
        group.label = LabelOf(key);
        where[std::move(key)] = groups.size();
        group.runs = query->Int(2);
        group.passedRuns = query->Int(3);
        group.unfinishedRuns = query->Int(4);
        group.modules = query->Int(5);
        group.firstPassModules = query->Int(6);
        if (group.modules > 0)
            group.firstPassYield = static_cast<double>(group.firstPassModules) / group.modules;
        groups.push_back(std::move(group));
    }
    return groups;
}

void YieldQuery::AddPercentiles(SqliteConnection& db, const Sql& sql, const std::map<Key, std::size_t>& where,
                                std::vector<YieldGroup>& groups)
{
    Key current;
    std::vector<double> ttffs; // the current group's, ascending as they come
    const auto finish = [&] {
        const auto found = where.find(current);
        if (found != where.end() && !ttffs.empty()) {
            groups[found->second].ttffP50 = TtffStatistics::Percentile(ttffs, 0.5);
            groups[found->second].ttffP95 = TtffStatistics::Percentile(ttffs, 0.95);
        }
        ttffs.clear();
    };
    auto query = db.Prepared(sql.ttffs);
    while (query->Step()) {
        Key key{query->Text(0), query->Text(1)};
        if (key != current) {
            finish();
            current = std::move(key);
        }
        ttffs.push_back(query->Double(2));
    }
    finish();
}

} // namespace vantrel
