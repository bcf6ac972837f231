#include "sim/RunnerStandIn.h"

#include <stdexcept>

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
    const std::string nmeaPort = Required(m_config, "acNmeaPort", options.configPath);
    const EngineConfig engine = EngineFrom(m_config);
    if (const auto truth = m_config.Value("Truth"))
        m_truth = std::make_unique<TruthLog>(*truth, true);
    m_engine = std::make_unique<GpsEngine>(engine, m_truth.get());

    m_line = std::make_unique<RunnerLine>(nmeaPort);
}

int RunnerStandIn::Run(const StopSignal& stop)
{
    m_engine->Start(KindOfMode(m_options.mode), "runner " + m_options.mode, GpsEngine::Clock::now());
    return m_line->Serve(*m_engine, stop);
}

} // namespace vantrel::sim
