#include "StationSession.h"

#include "TerminalText.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <thread>

namespace vantrel {

namespace {
constexpr auto kTick = std::chrono::milliseconds(100);
constexpr auto kLook = std::chrono::milliseconds(10);
} // namespace

StationSession::StationSession(std::ostream& out, const SettingsOverlay& overlay) : m_out(out)
{
    m_station.Subscribe(*this);
    // The settings of a run from the command line are for that run alone.
    m_station.SetSettingsSaved(false);
    m_station.LoadSettings();
    m_station.OpenLog();
    StationConfig config = m_station.Settings();
    overlay.MergeInto(config);
    m_station.AcceptSettings(config);
}

StationSession::~StationSession()
{
    m_station.Close();
}

void StationSession::WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        std::this_thread::sleep_for(kLook);
}

bool StationSession::RunUntilReading(int timeLimit, const std::function<bool()>& giveUp)
{
    m_station.Run(timeLimit);
    WaitUntil([&] { return m_station.Reading() || m_station.WorkerEnded() || (giveUp && giveUp()); });
    return m_station.Reading();
}

bool StationSession::RunTtff(int startType, int timeLimit, int trials, const std::function<bool()>& giveUp)
{
    if (!m_station.ModuleUp())
        return false;
    m_testEnded = false;
    try {
        m_station.StartTest(startType, timeLimit);
    } catch (const std::exception&) {
        return false;
    }
    // The ticks keep their pace whatever a restart exchange took.
    auto next = std::chrono::steady_clock::now();
    while (m_station.Testing() && !(giveUp && giveUp())) {
        next += kTick;
        while (std::chrono::steady_clock::now() < next && !(giveUp && giveUp()))
            std::this_thread::sleep_for(kLook);
        m_station.Tick(timeLimit, trials);
    }
    return m_testEnded && m_outcome == vantrel::TestOutcome::Passed;
}

void StationSession::OnStatus(const vantrel::StatusLine& line)
{
    Print(TerminalText::Escape(line.text));
}

void StationSession::OnInfo(const std::string& text)
{
    std::lock_guard lock(m_outMutex);
    if (text == m_info)
        return;
    m_info = text;
    m_out << "info: " << TerminalText::Escape(text) << '\n';
    m_out.flush();
}

void StationSession::OnTestEnded(vantrel::TestOutcome outcome)
{
    // On this session's thread: the tick's.
    m_outcome = outcome;
    m_testEnded = true;
}

void StationSession::OnRunEnded(const vantrel::TestRun& run)
{
    std::lock_guard lock(m_outMutex);
    m_runOutcome = run.outcome;
}

void StationSession::OnResultsProblem(const std::string& text)
{
    std::lock_guard lock(m_outMutex);
    std::cerr << "ttff: " << TerminalText::Escape(text) << '\n';
}

std::optional<vantrel::RunOutcome> StationSession::RunOutcome()
{
    std::lock_guard lock(m_outMutex);
    return m_runOutcome;
}

void StationSession::Print(const std::string& line)
{
    std::lock_guard lock(m_outMutex);
    m_out << line << '\n';
    m_out.flush();
}

} // namespace vantrel
