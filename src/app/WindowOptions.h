#pragma once
// The window program's own options: --help, --version and --workdir DIR.
// Every other argument is left as it was, for Qt (-platform, -style, ...) and
// for the framework's switches (/Embedding, /RegServer, ...).
#include <string>
#include <vector>

namespace vantrel {

class WindowOptions {
public:
    enum class Request { Run, Help, Version };

    // Reads the options of `args` (args[0] is the program). False, with
    // Error() telling why, when an option is misused.
    bool Parse(const std::vector<std::string>& args);

    Request GetRequest() const { return m_request; }
    // The folder to work in; empty for the current one.
    const std::string& WorkDir() const { return m_workDir; }
    const std::string& Error() const { return m_error; }

    static std::string HelpText();
    static std::string VersionText();

private:
    Request m_request = Request::Run;
    std::string m_workDir;
    std::string m_error;
};

} // namespace vantrel
