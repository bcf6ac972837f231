#pragma once
// The serial ports that `ports` lists, sorted into the settings dialog's
// three lists, with what the system tells of each. On Linux (posix/) sysfs,
// the by-id links and the device map, read through DeviceTable from the
// folders that --tty-root and --by-id name; on Windows (win32/) the
// registry's SERIALCOMM table, which names the ports and tells nothing more.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vantrel {

class PortSurvey {
public:
    struct Port {
        std::string name;
        std::string summary;  // one line for a person; empty when nothing is known
        nlohmann::json details; // "description", "vid_pid", ...; null when nothing is known
    };
    struct Lists {
        std::vector<Port> com;
        std::vector<Port> virtualGps;
        std::vector<Port> virtualPair;
        // Why the device map was not read, or not wholly; empty when it was.
        std::string mapError;
    };

    // Adds the options that say where the system is read from, if any.
    void AddOptions(CLI::App& command);
    Lists Read() const;

private:
    // Linux's folders; Windows reads the registry alone.
    std::string m_ttyRoot;
    std::string m_byIdDir;
};

} // namespace vantrel
