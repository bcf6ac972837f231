#pragma once
// The tables of results.db and the steps from each schema version to the
// next. The version is the file's PRAGMA user_version: 0 for a new (empty)
// file. Version N is reached by the N-th step of kSteps (ResultsSchema.cpp);
// the steps an upgrade takes run in one transaction with the version they
// set, so a file is at one version or the next, never between. A new
// version is one more step function, one more line in that list and
// ResultsDatabase::kSchemaVersion one higher.
#include "records/sqlite/SqliteConnection.h"

namespace vantrel {

class ResultsSchema {
public:
    // Brings the connection's file to the newest version, in write-ahead
    // logging mode, with foreign keys enforced. Throws SqliteError, leaving
    // the file as it was, for a file of a newer station or of another
    // program, or when the lock cannot be had within the time-out.
    static void Prepare(SqliteConnection& connection);

private:
    // The version the file says it has.
    static int VersionOf(SqliteConnection& connection);
    static int Newest();
    // Refuses a file that this station must not change.
    static void CheckOwnership(SqliteConnection& connection);
    static void Upgrade(SqliteConnection& connection);
    static void Version1(SqliteConnection& connection);
    static void Version2(SqliteConnection& connection);
};

} // namespace vantrel
