#pragma once
// The station's main window on the headless host, driven as an operator
// drives it: settings, Run, Start, Send. Every status-pane line is printed
// as the window shows it, and every change of the info line as "info: TEXT".
// Works in the current directory (log.txt, the runner's files); it loads
// Config.ini there as the window does, and never saves it.
#include "SettingsOverlay.h"
#include "framework/CHeadlessHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "station/StationListener.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace vantrel {

class HeadlessStation : private vantrel::StationListener {
public:
    explicit HeadlessStation(std::ostream& out);
    ~HeadlessStation();
    HeadlessStation(const HeadlessStation&) = delete;
    HeadlessStation& operator=(const HeadlessStation&) = delete;

    // Applies the settings given to the record, over what Config.ini holds,
    // as an OK of the settings dialog would.
    void ApplySettings(const SettingsOverlay& settings);
    // Presses Run and serves the window until the reading loop runs (true),
    // the run has failed or `giveUp` holds (false).
    bool RunUntilReading(const std::function<bool()>& giveUp = {});
    // Selects the start type (0 WARM, 1 COLD, 2 HOT), sets the time limit and
    // the number of trials, presses Start and serves the window until the
    // test ends or `giveUp` holds. True when every trial passed.
    bool RunTtff(int startType, int timeLimit, int trials, const std::function<bool()>& giveUp = {});
    // Types the command in the console and presses Send; the outcome line.
    std::string Send(const std::string& command);

    // Serves the window, printing its status lines, until `done` holds.
    void ServeUntil(const std::function<bool()>& done);

    CVantrelDlg& Window() { return m_dlg; }
    CHeadlessHost& Host() { return m_host; }

private:
    // Prints what the status pane and the info line got since the last call.
    void Drain();
    void OnTestEnded(vantrel::TestOutcome outcome) override;

    std::ostream& m_out;
    CHeadlessHost m_host;
    CVantrelDlg m_dlg;
    std::uint64_t m_statusResets = 0;
    std::size_t m_statusShown = 0;
    std::string m_partialLine;
    std::string m_info;
    std::atomic<bool> m_testEnded{false};
    vantrel::TestOutcome m_outcome = vantrel::TestOutcome::Stopped;
};

} // namespace vantrel
