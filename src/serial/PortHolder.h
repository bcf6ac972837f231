#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// A process that has a device open, found through /proc: the descriptors in
// /proc/PID/fd that lead to the same device. Used to say who holds a port that refuses to
// open as busy. Processes of other users are seen only with the rights to look at them.
class PortHolder {
public:
    // The first process, in /proc's order, that holds the device at devicePath; nullopt
    // when none is seen.
    static std::optional<PortHolder> Find(const std::string& devicePath, const std::string& procRoot = "/proc");

    // "held by NAME (pid N)"
    std::string Text() const;

    pid_t pid = 0;
    // The command name from /proc/PID/comm, control characters shown as '?'.
    std::string name;
};
