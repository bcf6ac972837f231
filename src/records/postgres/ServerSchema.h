#pragma once
// The results server's schema `vantrel`: its tables, views, roles and
// row-level security, and the steps from each schema version to the next.
// The version is the one row of vantrel.schema_version (0: no schema).
// Version N is reached by the N-th step of the list in ServerSchema.cpp;
// an upgrade runs in one transaction with the version it sets, under an
// advisory lock, so that two `db init` at once take turns and a database
// is at one version or the next, never between.
//
// The roles (cluster-wide, NOLOGIN):
//   vantrel_station  INSERT runs, limits and trials as rows it sends itself
//                    (sent_by = current_user, checked by row-level
//                    security); reads back only its own; no UPDATE or
//                    DELETE; its heartbeat through vantrel.heartbeat alone.
//   vantrel_report   SELECT on every table and view, nothing else.
#include "records/ResultsServer.h"
#include "records/postgres/PgConnection.h"

namespace vantrel {

class ServerSchema {
public:
    static int Newest();
    // Brings the database of `connection` to Newest; the text of what
    // failed otherwise (a newer schema is refused and left as it is).
    static DatabaseResult<SchemaChange> Prepare(PgConnection& connection);

private:
    static std::optional<int> VersionOf(PgConnection& connection, std::string& failure);
    static std::string Version1();
    // The four yield views, one per grouping, from one form.
    static std::string YieldView(const std::string& name, const std::string& label);
};

} // namespace vantrel
