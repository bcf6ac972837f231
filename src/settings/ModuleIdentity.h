#pragma once
// Who a module is, as it answers its protocol's identity queries: its
// firmware and its unique id where the answer gives them. An answer whose
// fields cannot be read is kept as it came, in `firmware`.
#include "settings/RestartProtocol.h"

#include <string>
#include <string_view>

namespace vantrel {

struct ModuleIdentity {
    std::string firmware;
    std::string uniqueId; // upper-case hex where the module has one

    bool Empty() const { return firmware.empty() && uniqueId.empty(); }
    bool operator==(const ModuleIdentity&) const = default;
    // What `received` (all that came in after one query) tells of the module:
    // the fields of the first whole, well-checked answer of that protocol.
    static ModuleIdentity Read(RestartProtocol::Id protocol, std::string_view received);
    // What the later answer adds.
    void Merge(const ModuleIdentity& later);
    // "Module: FIRMWARE, id ID", either part left out when unknown.
    std::string Text() const;
};

} // namespace vantrel
