#include "sim/RunnerStandIn.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace vantrel::sim {

namespace {

std::string Required(const RunnerConfig& config, const std::string& key, const std::string& path)
{
    const auto value = config.Value(key);
    if (!value || value->empty())
        throw std::runtime_error("configuration file " + path + " has no " + key + " in [CONFIG]");
    return *value;
}

double Number(const RunnerConfig& config, const std::string& key, double fallback)
{
    const auto value = config.Value(key);
    if (!value)
        return fallback;
    try {
        return std::stod(*value);
    } catch (const std::exception&) {
        throw std::runtime_error("configuration key " + key + " is not a number: " + *value);
    }
}

TtffRange Range(const RunnerConfig& config, const std::string& key, TtffRange fallback)
{
    const auto value = config.Value(key);
    if (!value)
        return fallback;
    const auto range = TtffModel::ParseRange(*value);
    if (!range)
        throw std::runtime_error("configuration key " + key + " is not seconds A-B or A: " + *value);
    return *range;
}

// "COM21:115200" or "/dev/pts/4:115200": the port before the last colon. A
// name without '/' is a device in /dev, as the station opens it.
std::string PortPath(const std::string& nmeaPort)
{
    std::string port = nmeaPort.substr(0, nmeaPort.rfind(':'));
    if (port.find('/') == std::string::npos)
        port = "/dev/" + port;
    return port;
}

} // namespace

StartKind RunnerStandIn::KindOfMode(const std::string& mode)
{
    if (mode == "Warm_Starts")
        return StartKind::Warm;
    if (mode == "Cold_Starts")
        return StartKind::Cold;
    return StartKind::Hot;
}

EngineConfig RunnerStandIn::EngineFrom(const RunnerConfig& config)
{
    EngineConfig engine;
    engine.chipFixReport = true;
    engine.timeScale = Number(config, "TimeScale", 1.0);
    engine.rateHz = Number(config, "Rate", 1.0);
    if (!(engine.timeScale > 0) || !(engine.rateHz > 0))
        throw std::runtime_error("configuration keys TimeScale and Rate must be above 0");
    engine.seed = static_cast<std::uint64_t>(Number(config, "Seed", 0));
    const TtffModel defaults;
    engine.ttff = TtffModel(Range(config, "TtffHot", defaults.Range(StartKind::Hot)),
                            Range(config, "TtffWarm", defaults.Range(StartKind::Warm)),
                            Range(config, "TtffCold", defaults.Range(StartKind::Cold)));
    return engine;
}

RunnerStandIn::RunnerStandIn(const RunnerOptions& options)
    : m_options(options), m_config(RunnerConfig::Load(options.configPath))
{
    Required(m_config, "acPortName", options.configPath);
    const std::string port = PortPath(Required(m_config, "acNmeaPort", options.configPath));
    const EngineConfig engine = EngineFrom(m_config);
    if (const auto truth = m_config.Value("Truth"))
        m_truth = std::make_unique<TruthLog>(*truth, true);
    m_engine = std::make_unique<GpsEngine>(engine, m_truth.get());

    m_fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw std::runtime_error("NMEA port " + port + " cannot be opened: " + std::strerror(errno));
    termios tio{};
    if (::tcgetattr(m_fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, B115200);
        ::tcsetattr(m_fd, TCSANOW, &tio);
    }
}

RunnerStandIn::~RunnerStandIn()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int RunnerStandIn::Run(const StopSignal& stop)
{
    using Clock = GpsEngine::Clock;
    m_engine->Start(KindOfMode(m_options.mode), "runner " + m_options.mode, Clock::now());
    for (;;) {
        Clock::time_point now = Clock::now();
        if (now >= m_engine->NextEpoch()) {
            m_out.Send(m_fd, m_engine->TakeEpoch(now));
            m_engine->EpochSent(Clock::now());
        }
        pollfd fds[2] = {{stop.Fd(), POLLIN, 0},
                         {m_fd, static_cast<short>(POLLIN | (m_out.WantsWrite() ? POLLOUT : 0)), 0}};
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(m_engine->NextEpoch() - Clock::now());
        if (::poll(fds, 2, static_cast<int>(std::max<long long>(wait.count(), 0))) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents & POLLIN)
            return 0;
        if (fds[1].revents & (POLLHUP | POLLERR))
            return 1;
        if (fds[1].revents & POLLOUT)
            m_out.Flush(m_fd);
        if (fds[1].revents & POLLIN) {
            char discard[1024]; // nothing the station could send here is meant for the chip
            [[maybe_unused]] const ssize_t n = ::read(m_fd, discard, sizeof discard);
        }
    }
}

} // namespace vantrel::sim
