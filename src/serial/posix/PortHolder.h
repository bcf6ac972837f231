#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace vantrel {

// The processes that hold a device, found through /proc, to say who keeps a busy port. The
// one whose lock on the device refuses others (/proc/locks) is the answer when there is one;
// else every process with a descriptor that leads to the device (/proc/PID/fd), since the
// exclusive mode of a terminal does not tell who set it. Processes of other users are seen
// only with the rights to look at them.
class PortHolder {
public:
    // At most this many holders are named.
    static constexpr std::size_t kMaxHolders = 4;

    // The lock holder alone, or the processes with the device open in /proc's order; none
    // when none is seen.
    static std::vector<PortHolder> Find(const std::string& devicePath, const std::string& procRoot = "/proc");
    // "held by NAME (pid N)", several joined by ", "; empty for none.
    static std::string Describe(const std::vector<PortHolder>& holders);

    pid_t pid = 0;
    // The command name from /proc/PID/comm, control characters shown as '?'.
    std::string name;
};

} // namespace vantrel
