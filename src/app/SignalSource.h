#pragma once
// Where stop requests from outside come in: on Linux every signal whose
// default action would end the station without its closing steps (SIGINT,
// SIGTERM, SIGHUP, SIGUSR1, SIGPIPE and the others); on
// Windows the console's Ctrl+C (as SIGINT), and Ctrl+Break, its close box,
// log-off and shut-down (as SIGTERM). One source is installed at a time.
#include <memory>
#include <string>

namespace vantrel {

class SignalSource {
public:
    // Installs the handlers; null when the system refuses.
    static std::unique_ptr<SignalSource> Install();
    // A signal's name as a shell gives it ("SIGHUP").
    static std::string Name(int signal);
    // Takes the handlers away again.
    virtual ~SignalSource() = default;

    // Waits for the next request and returns its signal number; 0 once Stop
    // has been called. One thread waits at a time.
    virtual int Next() = 0;
    // Takes the handlers away and ends the wait of Next.
    virtual void Stop() = 0;
};

} // namespace vantrel
