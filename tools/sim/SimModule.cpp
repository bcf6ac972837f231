#include "sim/SimModule.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <poll.h>
#include <random>
#include <unistd.h>
#include <variant>

namespace vantrel::sim {

namespace {

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

SimModule::Clock::duration Seconds(double s)
{
    return std::chrono::duration_cast<SimModule::Clock::duration>(std::chrono::duration<double>(s));
}

// Milliseconds until `when`, rounded up so that the loop wakes at or after it.
int MillisUntil(SimModule::Clock::time_point when, SimModule::Clock::time_point now)
{
    if (when <= now)
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<long long>(ms, 60'000));
}

// The options with the seed drawn when none was given: the engine's draws
// and the module's unique id both come from it.
ModuleOptions WithSeed(ModuleOptions options)
{
    if (options.engine.seed == 0)
        options.engine.seed = std::random_device{}();
    return options;
}

} // namespace

SimModule::SimModule(const ModuleOptions& options)
    : m_options(WithSeed(options)),
      m_dialogue(options.model),
      m_maker(options.protocol, options.pairResult, m_options.engine.seed),
      m_truth(options.truthPath.empty() ? nullptr : std::make_unique<TruthLog>(options.truthPath, false)),
      m_engine(m_options.engine, m_truth.get()),
      m_replayer(options.replayPath.empty() ? nullptr
                                            : std::make_unique<Replayer>(options.replayPath, options.speed)),
      m_sentLog(options.sentLogPath.empty() ? nullptr : std::make_unique<SentLog>(options.sentLogPath)),
      m_gps(std::make_unique<PtyPort>())
{
    if (options.model != Model::RX20)
        m_main = std::make_unique<PtyPort>();
    m_gps->RecordTo(m_sentLog.get());
    m_gps->SetPacer(LinePacer(options.lineBaud));
    if (m_main)
        m_main->SetPacer(LinePacer(options.lineBaud));
    AddPort("gps", *m_gps);
    if (m_main)
        AddPort("main", *m_main);
    // The device name tells a station which program serves the port, and
    // its version: "/vantrel-sim/VERSION/PID/ROLE".
    std::vector<MapRegistration::Entry> entries;
    const std::string device = std::string("/vantrel-sim/") + VANTREL_VERSION + "/" + std::to_string(::getpid()) + "/";
    for (const auto& [role, name] : m_listing.Ports())
        entries.emplace_back(device + role, name);
    m_registration = std::make_unique<MapRegistration>(MapRegistration::DefaultPath(), entries);
}

void SimModule::AddPort(const std::string& role, const PtyPort& port)
{
    if (m_options.dir.empty()) {
        m_listing.Add(role, port.SlavePath());
        return;
    }
    m_links.push_back(std::make_unique<PortLink>(m_options.dir, Lower(ModelName(m_options.model)) + "-" + role,
                                                 port.SlavePath()));
    m_listing.Add(role, m_links.back()->Path().string());
}

bool SimModule::Producing() const
{
    if (!m_powered || m_options.silent || m_options.noNmea || !m_gps->IsOpen())
        return false;
    return m_replayer ? m_replayStarted && !m_replayer->Finished() : m_engine.Running();
}

SimModule::Clock::time_point SimModule::NextEpoch() const
{
    return m_replayer ? m_replayer->NextEpoch() : m_engine.NextEpoch();
}

void SimModule::SendEpoch(Clock::time_point now)
{
    if (m_replayer) {
        m_gps->Send(m_replayer->TakeEpoch());
        return;
    }
    NoteEpochOnLine(true);
    m_epochMark = m_gps->Accepted();
    m_gps->Send(m_engine.TakeEpoch(now));
    NoteEpochOnLine(false);
}

// An epoch still waiting for the line is logged before the restart, which
// starts the truth of the next trial.
void SimModule::RestartEngine(StartKind kind, std::string_view source, Clock::time_point now)
{
    NoteEpochOnLine(true);
    m_engine.Start(kind, source, now);
}

// The truth logs an epoch when its first byte goes out on the line: a paced
// line may still be busy with the epoch before. An epoch taken while the
// last one still waits (a line that carries less than the module offers)
// logs that one at once.
void SimModule::NoteEpochOnLine(bool now)
{
    if (!m_epochMark || (!now && m_gps->Written() <= *m_epochMark))
        return;
    m_epochMark.reset();
    m_engine.EpochSent(Clock::now());
}

void SimModule::PowerOn(Clock::time_point now)
{
    m_powered = true;
    // A module powered by the station's command has its reader already; one
    // powered from the start replays from when the station opens its port,
    // as gpsfake waits for its client.
    if (!m_replayer)
        RestartEngine(StartKind::Hot, "power-on", now);
    else if (m_gps->ReaderArrived() || m_options.model == Model::RX10 || m_options.model == Model::RX20MCU)
        StartReplay(now);
}

void SimModule::StartReplay(Clock::time_point now)
{
    m_replayer->Start(now);
    m_replayStarted = true;
}

void SimModule::ReadGps(Clock::time_point now)
{
    std::string bytes;
    m_gps->ReadAvailable(bytes);
    if (m_options.silent || !m_powered)
        return; // a module that is off or dead hears nothing
    if (m_replayer && !m_replayStarted && m_gps->ReaderArrived())
        StartReplay(now);
    m_gpsInput.Append(bytes);
    while (auto command = m_gpsInput.Next()) {
        // Besides its maker's commands the GPS port hears the station's "AT"
        // probes, bare line ends and other makers' commands; a GPS receiver
        // ignores them.
        const MakerResponse response =
            std::visit([this](const auto& c) { return m_maker.Handle(c); }, *command);
        m_gps->Send(response.answer);
        if (response.start && !m_options.ignoreRestarts)
            RestartEngine(*response.start, response.source, now);
    }
}

void SimModule::ReadMain(Clock::time_point now)
{
    std::string bytes;
    m_main->ReadAvailable(bytes);
    if (m_options.silent)
        return;
    m_mainLines.Append(bytes);
    while (auto line = m_mainLines.NextLine())
        HandleAt(*line, now);
}

void SimModule::HandleAt(const std::string& line, Clock::time_point now)
{
    if (m_options.replyError) {
        m_main->Send(AtDialogue::kError);
        return;
    }
    const AtReply reply = m_dialogue.Handle(line, m_engine.StatusText(now));
    m_main->Send(reply.text);
    switch (reply.action) {
    case AtAction::None:
        break;
    case AtAction::PowerOn:
        if (!m_powered)
            PowerOn(now);
        break;
    case AtAction::PowerOff:
        if (m_powered) {
            m_powered = false;
            NoteEpochOnLine(true);
            m_engine.Stop(now);
        }
        break;
    case AtAction::ColdStart:
    case AtAction::WarmStart:
        if (m_powered && !m_options.ignoreRestarts)
            RestartEngine(reply.action == AtAction::ColdStart ? StartKind::Cold : StartKind::Warm, "AT+CGPSRST",
                          now);
        break;
    }
}

void SimModule::Drop()
{
    // The device leaves the device table first, as an unplugged one does.
    m_registration.reset();
    m_links.clear();
    // Cut in the middle of an epoch, as a pulled cable would.
    if (Producing()) {
        const std::string epoch = m_replayer ? m_replayer->TakeEpoch() : m_engine.TakeEpoch(Clock::now());
        const std::size_t sentence = epoch.find('$', epoch.size() / 2);
        const std::size_t cut = sentence == std::string::npos ? epoch.size() / 2 : sentence + 10;
        m_gps->Send(std::string_view(epoch).substr(0, cut));
        m_gps->Drain(500);
    }
    m_gps->Close();
    if (m_main)
        m_main->Close();
}

void SimModule::ServeOutput(PtyPort& port, pollfd& fd, std::optional<Clock::time_point>& wake, Clock::time_point now)
{
    // A paced line that holds bytes back wakes the loop when it lets them go;
    // asking for POLLOUT meanwhile would only spin.
    const bool ready = port.ReadyToWrite(now);
    fd = {port.MasterFd(), static_cast<short>(POLLIN | (ready ? POLLOUT : 0)), 0};
    if (port.WantsWrite() && !ready && (!wake || port.NextWrite() < *wake))
        wake = port.NextWrite();
}

int SimModule::Run(const StopSignal& stop)
{
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> end;
    std::optional<Clock::time_point> drop;
    if (m_options.duration >= 0)
        end = start + Seconds(m_options.duration);
    if (m_options.dropAfter >= 0)
        drop = start + Seconds(m_options.dropAfter);
    if (m_options.model == Model::RX20 || m_options.model == Model::Other)
        PowerOn(start);

    for (;;) {
        Clock::time_point now = Clock::now();
        if (end && now >= *end)
            return 0;
        if (drop && now >= *drop) {
            Drop();
            drop.reset();
        }
        if (Producing() && now >= NextEpoch())
            SendEpoch(now);

        std::optional<Clock::time_point> wake = end;
        for (const auto& t : {drop, Producing() ? std::optional(NextEpoch()) : std::nullopt})
            if (t && (!wake || *t < *wake))
                wake = t;

        pollfd fds[3] = {{stop.Fd(), POLLIN, 0}, {-1, 0, 0}, {-1, 0, 0}};
        now = Clock::now();
        if (m_gps->IsOpen())
            ServeOutput(*m_gps, fds[1], wake, now);
        if (m_main && m_main->IsOpen())
            ServeOutput(*m_main, fds[2], wake, now);
        const int timeout = wake ? MillisUntil(*wake, Clock::now()) : -1;
        if (::poll(fds, 3, timeout) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents & POLLIN)
            return 0;
        now = Clock::now();
        if ((fds[1].revents & POLLOUT) || (m_gps->IsOpen() && m_gps->ReadyToWrite(now))) {
            m_gps->Flush();
            NoteEpochOnLine(false);
        }
        if (fds[1].revents & POLLIN)
            ReadGps(now);
        if ((fds[2].revents & POLLOUT) || (m_main && m_main->IsOpen() && m_main->ReadyToWrite(now)))
            m_main->Flush();
        if (fds[2].revents & POLLIN)
            ReadMain(now);
    }
}

} // namespace vantrel::sim
