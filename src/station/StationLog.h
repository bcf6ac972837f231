#pragma once
// log.txt in the working directory: every byte the station reads from the
// GPS port, after a dated header line for each program run. The window opens
// it at start-up and closes it when it is destroyed; the NMEA intake writes
// each read on the worker thread of a run.
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

class StationLog {
public:
    StationLog() = default;
    ~StationLog() { Close(); }
    StationLog(const StationLog&) = delete;
    StationLog& operator=(const StationLog&) = delete;

    // The dated line that starts each program run's part of log.txt.
    static std::string Header(const std::tm& date);
    // The date that Open writes; the local date unless a test sets another.
    void SetDateSource(std::function<std::tm()> source) { m_dateSource = std::move(source); }

    // Appends to what earlier runs wrote; the file is created when missing.
    // A log that cannot be opened (a FIFO, a directory, no right to write)
    // stays closed and is not written: the reason, empty when it opened.
    std::string Open();
    void Close();
    bool IsOpen() const { return m_logOpen; }

    // Writes one read whole and flushes it; throws LogWriteError when the
    // file refuses it. Nothing is written while the log is closed.
    void Write(std::string_view text);

private:
    std::tm Today() const;

    std::FILE* m_logFile = nullptr;
    std::atomic<bool> m_logOpen{false};
    std::function<std::tm()> m_dateSource;
};

} // namespace vantrel
