#pragma once
// One step of a module's bring-up: the status line written first, then an
// exchange on a port (command, expected text, limit in seconds) unless the
// step has no port, and the status line written when the exchange fails.
struct BringUpStep {
    const char* status;
    int port; // -1: no exchange
    const char* command;
    const char* expected;
    int limit; // -1: the TTFF time limit
    const char* failure;
};
