// The station's events, its phase, its settings and log.txt, and closing.
#include "station/Station.h"

#include <cassert>
#include <thread>

namespace vantrel {

Station::Station(Waiter wait) : m_wait(std::move(wait))
{
    // Every byte of the GPS stream, the restart exchange's replies included,
    // as the port takes it in.
    m_ports[0].SetStreamTap([this](std::uint64_t offset, std::string_view text) {
        m_wireClock.Take(offset, text, [this](std::uint64_t at) { return m_ports[0].ArrivalOf(at); });
    });
}

Station::~Station()
{
    Close();
}

void Station::Subscribe(StationListener& listener)
{
    m_listeners.push_back(&listener);
}

void Station::Publish(const std::function<void(StationListener&)>& event)
{
    for (StationListener* listener : m_listeners)
        event(*listener);
}

void Station::Status(StatusLine::Level level, const std::string& text)
{
    if (level == StatusLine::Level::Fail) {
        if (m_testing)
            m_testFailed = true;
        std::lock_guard lock(m_failureMutex);
        m_lastFailure = text;
    }
    const StatusLine line{level, text};
    Publish([&](StationListener& l) { l.OnStatus(line); });
}

void Station::InfoLine(const std::string& text)
{
    Publish([&](StationListener& l) { l.OnInfo(text); });
}

void Station::Alert(const std::string& text)
{
    Publish([&](StationListener& l) { l.OnAlert(text); });
}

void Station::Enter(StationPhase to)
{
    {
        std::lock_guard lock(m_phaseMutex);
        assert(AllowedChange(m_phase, to) && "a station phase change that no path makes");
        m_phase = to;
    }
    NoteBeat();
    Publish([to](StationListener& l) { l.OnPhase(to); });
}

bool Station::EnterFrom(std::initializer_list<StationPhase> from, StationPhase to)
{
    {
        std::lock_guard lock(m_phaseMutex);
        bool allowed = false;
        for (const StationPhase phase : from)
            allowed = allowed || phase == m_phase;
        if (!allowed)
            return false;
        assert(AllowedChange(m_phase, to) && "a station phase change that no path makes");
        m_phase = to;
    }
    NoteBeat();
    Publish([to](StationListener& l) { l.OnPhase(to); });
    return true;
}

void Station::Wait(const std::function<bool()>& done)
{
    if (m_wait) {
        m_wait(done);
        return;
    }
    while (!done())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void Station::LoadSettings()
{
    StationConfig config;
    {
        std::lock_guard lock(m_iniMutex);
        m_ini.SetFile("Config.ini");
        const std::string problem = m_ini.Problem();
        config = StationConfig::Read(m_ini);
        // Read, but never written back: the next save empties the key.
        if (config.resultsServer && ResultsServer::HoldsPassword(*config.resultsServer)) {
            Info("[INFO:] Config.ini's ResultsServer is not used: " +
                 ResultsServer::Refusal(*config.resultsServer).value_or(""));
            config.resultsServer = "";
        }
        // Such a file is not rewritten either: nothing of it is lost. A
        // note, not a failure: the station runs on its defaults.
        if (!problem.empty())
            Info("[INFO] Config.ini could not be read, the defaults are used: " + problem);
    }
    // Each showing of the settings reads the file again: told once.
    if (config.refusedFixTimeout && !m_refusedTimeoutTold) {
        Info("[INFO] FixTimeout=" + std::to_string(*config.refusedFixTimeout) +
             " in Config.ini is outside 1 to " + std::to_string(StationConfig::kMaxFixTimeout) + " s; the default of " +
             std::to_string(StationConfig::kDefaultFixTimeout) + " s is used");
        m_refusedTimeoutTold = true;
    }
    SetSettings(config);
}

void Station::SetSettings(const StationConfig& settings)
{
    m_settings = settings;
    m_model = settings.model;
    m_allTalkers = settings.AllTalkers();
    m_fixQualityBits = settings.Qualities().Bits();
}

void Station::AcceptSettings(const StationConfig& settings)
{
    SetSettings(settings);
    m_settingsDone = true;
    SaveSettings();
}

void Station::SaveSettings()
{
    if (!m_settingsSaved)
        return;
    std::lock_guard lock(m_iniMutex);
    m_ini.SetFile("Config.ini");
    if (!m_settings.Write(m_ini)) {
        // Said once until a save succeeds again, not at every OK and close.
        if (!m_saveFailureShown)
            Fail("[FAIL] Config.ini could not be saved: " + m_ini.GetPath());
        m_saveFailureShown = true;
        return;
    }
    m_saveFailureShown = false;
}

void Station::OpenLog()
{
    const std::string error = m_log.Open();
    m_logRefused = !error.empty();
    if (m_logRefused)
        Fail("[FAIL:] log.txt cannot be written, nothing read is logged: " + error);
}

void Station::ClosePorts()
{
    for (auto& port : m_ports)
        port.Close();
}

void Station::Close()
{
    m_run.SetRunning(false);
    if (m_run.Joinable()) {
        // Closing does not wait for an exchange in progress: it is
        // cancelled, and the worker leaves before the log and the ports are
        // closed.
        m_run.BeginClosing();
        for (auto& port : m_ports) {
            port.CancelExchanges();
            port.Close();
        }
        Wait([this] { return m_run.Ended(); });
        m_run.Join();
    }
    m_log.Close();
    m_run.SetModuleUp(false);
    ClosePorts();
    EndRecord(RunOutcome::Aborted, "the station closed");
    if (m_testing) {
        m_testing = false;
        m_wireClock.Finish();
        m_cycle.End();
    }
    StopRunner();
    EnterFrom({StationPhase::BringingUp, StationPhase::Reading, StationPhase::Testing, StationPhase::Failed},
              StationPhase::Stopping);
    EnterFrom({StationPhase::Stopping}, StationPhase::Idle);
    StopSender();
}

} // namespace vantrel
