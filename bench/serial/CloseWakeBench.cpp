// How long a Read blocked on a silent line takes to return once another thread closes the
// port (the tool-bar Stop and window close rely on it). Goal: well under 50 ms.

#include "serial/CMySerial.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

void CloseWakesBlockedRead(benchmark::State& state)
{
    termios raw{};
    cfmakeraw(&raw);
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, &raw, nullptr) != 0) {
        state.SkipWithError("openpty failed");
        return;
    }
    CMySerial port;
    double worstMs = 0;
    for (auto _ : state) {
        if (!port.Open(name, 9600)) {
            state.SkipWithError("open failed");
            break;
        }
        Clock::time_point returned;
        std::thread reader([&] {
            char buffer[2048];
            port.Read(buffer, sizeof buffer);
            returned = Clock::now();
        });
        // Give the reader time to block in its wait before closing.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Clock::time_point closing = Clock::now();
        port.Close();
        reader.join();
        const std::chrono::duration<double> latency = returned - closing;
        state.SetIterationTime(latency.count());
        worstMs = std::max(worstMs, latency.count() * 1000);
    }
    state.counters["worst_ms"] = worstMs;
    close(master);
    close(slave);
}
BENCHMARK(CloseWakesBlockedRead)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1000);

}  // namespace

BENCHMARK_MAIN();
