/*
 * Drains the outbox in batches of run ids, oldest first. SendWaiting asks for ids and hands each
 * to SendOne, which reads the run, sends it and then marks it sent. SendOne's result says whether
 * the pass may go on, while the shared Outcome carries the count and the last problem.
 */
#include "records/OutboxDelivery.h"

#include <set>

namespace vantrel {

bool OutboxDelivery::SendOne(ResultsDatabase& db, ResultsServer& server, const std::string& runId,
                             Outcome& outcome)
{
    const DatabaseResult<StoredRun> stored = db.Run(runId);
    if (!stored) {
        outcome.problem = stored.error;
        return false;
    }
    if (WriteError refused = server.Send(stored.value->run)) {
        outcome.problem = refused;
        // True here means "go on" although nothing was sent; the caller tells the two apart by
        // outcome.sent.
        return server.RunRefused();
    }
    if (WriteError unmarked = db.MarkSent(runId)) {
        outcome.problem = unmarked;
        return false;
    }
    ++outcome.sent;
    return true;
}

OutboxDelivery::Outcome OutboxDelivery::SendWaiting(ResultsDatabase& db, ResultsServer& server,
                                                    const ResultsServer::Cancelled& cancelled)
{
    Outcome outcome;
    // The runs the server refused in this pass are not tried again in it.
    std::set<std::string> passedOver;
    // One batch of ids: false when the pass ends (nothing left to try, a
    // lost connection, results.db failing, a cancellation).
    const auto batch = [&] {
        // Refused runs stay unsent and come back first, so the limit grows with them: after 200
        // refusals a limit of 200 could return only those, while 400 reaches the runs behind them.
        const DatabaseResult<std::vector<std::string>> ids =
            db.Unsent(kBatch + static_cast<int>(passedOver.size()));
        if (!ids) {
            outcome.problem = ids.error;
            return false;
        }
        bool tried = false;
        for (const std::string& id : *ids.value) {
            if (passedOver.count(id))
                continue;
            if (cancelled && cancelled())
                return false;
            const int sentBefore = outcome.sent;
            if (!SendOne(db, server, id, outcome))
                return false;
            if (outcome.sent == sentBefore)
                passedOver.insert(id);
            tried = true;
        }
        // False when the list was empty or held only refused runs, which ends the loop.
        return tried;
    };
    while (batch()) {
    }
    const DatabaseResult<int> waiting = db.UnsentCount();
    // A failed count doesn't overwrite a problem the pass already met.
    if (waiting)
        outcome.waiting = *waiting.value;
    else if (!outcome.problem)
        outcome.problem = waiting.error;
    return outcome;
}

} // namespace vantrel
