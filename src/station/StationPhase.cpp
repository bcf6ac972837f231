#include "station/StationPhase.h"

namespace vantrel {

bool AllowedChange(StationPhase from, StationPhase to)
{
    using P = StationPhase;
    switch (to) {
    case P::BringingUp:
        return from == P::Idle || from == P::Failed;
    case P::Reading:
        return from == P::BringingUp || from == P::Testing;
    case P::Testing:
        return from == P::Reading;
    case P::Failed:
        return from == P::BringingUp || from == P::Reading || from == P::Testing;
    case P::Stopping:
        return from != P::Stopping;
    case P::Idle:
        return from == P::Stopping || from == P::Failed;
    }
    return false;
}

std::string_view NameOf(StationPhase phase)
{
    switch (phase) {
    case StationPhase::Idle:
        return "idle";
    case StationPhase::BringingUp:
        return "bringing up";
    case StationPhase::Reading:
        return "reading";
    case StationPhase::Testing:
        return "testing";
    case StationPhase::Stopping:
        return "stopping";
    case StationPhase::Failed:
        return "failed";
    }
    return "?";
}

} // namespace vantrel
