#pragma once

namespace vantrel {

// One step of a module's bring-up: the status line written first, then an
// exchange on a port (command, expected text, limit in seconds) unless the
// step has no port, and the status line written when the exchange fails.
struct BringUpStep {
    // The ports a step talks to, numbered as the window numbers its ports.
    static constexpr int kNoPort = -1;
    static constexpr int kGpsPort = 0;
    static constexpr int kMainPort = 1;
    // The third port, which only the external runner talks to.
    static constexpr int kPairPort = 2;
    // Stands for the TTFF time limit in the limit column.
    static constexpr int kTimeLimit = -1;

    const char* status;
    int port; // kNoPort: no exchange
    const char* command;
    const char* expected;
    int limit; // kTimeLimit: the TTFF time limit
    const char* failure;
};

} // namespace vantrel
