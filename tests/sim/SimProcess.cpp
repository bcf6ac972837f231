#include "sim/SimProcess.h"

#include "support/FileContents.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace vantrel::simtest {

namespace {

constexpr const char* kErrorFile = "stderr.txt";

Process::Options SimOptions(const std::string& deviceMap, const std::string& workDir,
                            const std::filesystem::path& errorFile)
{
    Process::Options options;
    options.environment["VANTREL_DEVICEMAP"] = deviceMap;
    options.directory = workDir;
    options.errors = Process::Stream::File(errorFile);
    return options;
}

std::vector<std::string> SimWords(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> words{std::filesystem::path(program).filename().string()};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

} // namespace

std::string SimProcess::Executable()
{
    return VANTREL_SIM_EXE;
}

SimProcess::SimProcess(const std::string& program, const std::vector<std::string>& args,
                       const std::string& deviceMap, const std::string& workDir)
    : m_process(program, SimWords(program, args), SimOptions(deviceMap, workDir, m_dir / kErrorFile))
{
}

SimProcess::~SimProcess()
{
    Terminate();
}

std::map<std::string, std::string> SimProcess::ReadPorts(std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    std::vector<std::string> lines;
    while (lines.empty() && m_process.OutputOpen()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || Process::AwaitOutput({&m_process}, left).empty())
            return {};
        lines = m_process.ReadLines();
    }
    if (lines.empty())
        return {};
    std::map<std::string, std::string> ports;
    const auto object = nlohmann::json::parse(lines.front());
    for (auto it = object.begin(); it != object.end(); ++it)
        ports[it.key()] = it.value().get<std::string>();
    return ports;
}

int SimProcess::Wait(std::chrono::milliseconds timeout)
{
    return m_process.Wait(timeout).value_or(-1);
}

int SimProcess::Terminate(std::chrono::milliseconds timeout)
{
    return m_process.End(timeout).value_or(-1);
}

std::string SimProcess::Stderr() const
{
    return ReadFileBytes(m_dir / kErrorFile);
}

} // namespace vantrel::simtest
