#pragma once
// The line's results server: one PostgreSQL database that every station
// sends its finished runs to, and the schema and roles it holds there
// (postgres/ServerSchema.cpp writes them down).
//
// A station sends each finished run, its limits and its trials, in one
// transaction, and a run the server has already (by its run id) is left
// as it is: sending again is harmless, so a run whose commit was never
// acknowledged is simply sent again. The station also updates its row of
// the stations table (its heartbeat).
//
// The libpq form lives in postgres/. A build without libpq (the Windows
// one) has only calls that say the server is not available (unavailable/).
//
// An object is used by one thread at a time.
#include "records/ResultsDatabase.h"
#include "records/TestRun.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

// What a station's heartbeat tells of it.
struct StationBeat {
    std::string station;
    std::string state;  // its phase word: idle, bringing up, reading, testing, stopping, failed
    std::string serial; // the module under test; empty when none
    std::string lastOutcome; // "PASS" ... of its last run; empty before one
    std::string lastReason;

    bool operator==(const StationBeat&) const = default;
};

// What preparing the server's schema did.
struct SchemaChange {
    int from = 0; // the version found; 0 for a database without the schema
    int to = 0;
};

class ResultsServer {
public:
    // Asked between waits on the network: true ends the wait at once.
    using Cancelled = std::function<bool()>;

    // Why the connection string may not be used (a password in it, not
    // readable, or empty); none when it may. Never repeats the string.
    static std::optional<std::string> Refusal(const std::string& conninfo);
    // Whether it gives a password (URI user:pw@, password=, ?password=).
    static bool HoldsPassword(const std::string& conninfo);
    // The string as a message may name it: never with a secret.
    static std::string Shown(const std::string& conninfo);

    // A connection to the server; the string must have passed Refusal.
    static DatabaseResult<std::unique_ptr<ResultsServer>> Connect(const std::string& conninfo,
                                                                  Cancelled cancelled = {});
    // Creates the schema, the roles and the views, or brings them to this
    // station's version; changes nothing when they are there already.
    static DatabaseResult<SchemaChange> Prepare(const std::string& conninfo);
    // The schema version this station makes.
    static int SchemaVersion();

    virtual ~ResultsServer() = default;

    // The run (finished), its limits and trials, committed when this
    // returns none; a run the server has already counts as sent.
    virtual WriteError Send(const TestRun& run) = 0;
    // Whether the last Send failed on that run's values alone (a value out
    // of the server's range): the next run may still go. Any other failure
    // (rights, time-outs, a lost connection) holds for every run.
    virtual bool RunRefused() const = 0;
    virtual WriteError Heartbeat(const StationBeat& beat) = 0;
    // The connection is lost or gave up: a new one must be made.
    virtual bool Broken() const = 0;
};

} // namespace vantrel
