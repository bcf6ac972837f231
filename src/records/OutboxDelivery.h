#pragma once
// One pass over results.db's outbox: every finished run that waits is sent
// to the results server, each in its own transaction, and marked sent once
// the server committed it. A run the server refuses for what it holds (a
// value out of its range) is passed over and the others still go; any
// other failure (a lost connection, a time-out, missing rights) ends the
// pass at once, and what is left waits for the next one.
//
// A run is marked sent only after the server's commit answered: should the
// station die between the two, the run is sent again and the server, which
// has it, leaves it as it is.
#include "records/ResultsDatabase.h"
#include "records/ResultsServer.h"

#include <optional>
#include <string>

namespace vantrel {

class OutboxDelivery {
public:
    struct Outcome {
        int sent = 0;
        // Runs still waiting after the pass; none when results.db could
        // not tell.
        std::optional<int> waiting;
        // The last failure of the pass (the server's or results.db's).
        std::optional<std::string> problem;
    };

    // `cancelled` ends the pass between two runs.
    static Outcome SendWaiting(ResultsDatabase& db, ResultsServer& server,
                               const ResultsServer::Cancelled& cancelled = {});

private:
    // How many run ids are read from results.db at a time.
    static constexpr int kBatch = 200;
    // A run that read back and was sent; false when the pass must end.
    static bool SendOne(ResultsDatabase& db, ResultsServer& server, const std::string& runId, Outcome& outcome);
};

} // namespace vantrel
