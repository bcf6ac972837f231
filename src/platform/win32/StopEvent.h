#pragma once
// The stop that Process::Stop gives a child where no console control event
// reaches it (wine cannot send one, and a child may have no console to
// share): an event named after the child's process id, which the child's
// signal source makes and watches (app/win32/SignalSource) and takes as a
// Ctrl+Break.
#include <windows.h>

namespace vantrel {

class StopEvent {
public:
    // The running process's own event, to wait on; null when it cannot be made.
    static HANDLE CreateOwn();
    // Sets the event of process `pid`: false when that process watches none.
    static bool Set(DWORD pid);
};

} // namespace vantrel
