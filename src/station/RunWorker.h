#pragma once
// The worker thread of a run and the flags it shares with the UI thread.
//
// The UI thread starts the worker (Run), clears the running flag to stop its
// reading loop (Stop, closing) and waits for it to end; the worker brings the
// module up, sets the module-up flag and reads until the running flag is
// cleared. Pauses of the worker end at once when the window closes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vantrel {

class RunWorker {
public:
    RunWorker() = default;
    // The owner ends the worker first (BeginClosing, then Join).
    ~RunWorker() = default;
    RunWorker(const RunWorker&) = delete;
    RunWorker& operator=(const RunWorker&) = delete;

    // Starts a run's worker; the previous one must have been joined.
    void Start(std::function<void()> body);
    // True once the worker of the last run has ended (or none was started).
    bool Ended() const { return m_workerEnded; }
    bool Joinable() const { return m_worker.joinable(); }
    void Join();

    // The run goes on while this is set; whoever stops it clears it.
    bool Running() const { return m_running != 0; }
    void SetRunning(bool running) { m_running = running ? 1 : 0; }
    // The module answered its bring-up and its ports are open.
    bool ModuleUp() const { return m_moduleUp; }
    void SetModuleUp(bool up) { m_moduleUp = up; }
    // The worker is in its reading loop.
    bool Reading() const { return m_reading; }
    void SetReading(bool reading) { m_reading = reading; }
    // The reading loop ended because the GPS port was lost (the module
    // vanished); a TTFF test under way then ends too. The next run clears it.
    bool PortLost() const { return m_portLost; }
    void SetPortLost() { m_portLost = true; }

    // The window is closing: the run stops and every pause ends now.
    void BeginClosing();
    bool Closing() const { return m_closing; }
    // A pause of the worker, ended early by BeginClosing.
    void Pause(std::chrono::milliseconds duration);

private:
    std::thread m_worker;
    std::atomic<int> m_running{0};
    std::atomic<bool> m_moduleUp{false};
    std::atomic<bool> m_workerEnded{true};
    std::atomic<bool> m_reading{false};
    std::atomic<bool> m_portLost{false};
    std::atomic<bool> m_closing{false};
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseWake;
};

} // namespace vantrel
