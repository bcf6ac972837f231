#pragma once
// Who and where the station runs, for a record that names its station and
// its operator when the settings name neither.
#include <string>

namespace vantrel {

class Account {
public:
    // The computer's name; "unknown" when the system gives none.
    static std::string HostName();
    // The name the operator logged in with; "unknown" when the system gives none.
    static std::string LoginName();
};

} // namespace vantrel
