#pragma once
// What the tests of the Win32 host share: serving the host's windows from
// inside a test until something holds or for a while, and a window's text.
#include "hosts/win32/Win32Host.h"

#include <chrono>
#include <functional>
#include <string>

namespace vantrel {

// Generous: the machine is shared and wine is slow to start its services.
inline constexpr auto kPatience = std::chrono::seconds(10);

// Serves the window until `done` holds; false when it never did.
inline bool PumpUntil(Win32Host& host, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    bool timedOut = false;
    host.WaitPumping([&] {
        timedOut = std::chrono::steady_clock::now() > deadline;
        return timedOut || done();
    });
    return !timedOut;
}

inline void PumpFor(Win32Host& host, std::chrono::milliseconds span)
{
    const auto until = std::chrono::steady_clock::now() + span;
    host.WaitPumping([&] { return std::chrono::steady_clock::now() > until; });
}

inline std::wstring Text(HWND hwnd)
{
    wchar_t buffer[256] = {};
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

} // namespace vantrel
