#pragma once
// Runs `vantrel-cli replay` as a program in a given working directory and
// collects what it prints.
#include "tests/support/CliRun.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct ReplayRun {
    int exitCode = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// `environment` is added to the test's own.
inline ReplayRun RunReplay(const std::vector<std::string>& arguments, const std::filesystem::path& workingDir,
                           const std::map<std::string, std::string>& environment = {})
{
    // Beside the working directory, which the tests look into.
    const std::filesystem::path errorFile = workingDir.parent_path() / (workingDir.filename().string() + ".stderr");
    vantrel::Process::Options options;
    options.directory = workingDir;
    options.environment = environment;
    options.errors = vantrel::Process::Stream::File(errorFile);
    std::vector<std::string> words = {"replay"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const vantrel::ProgramRun run = vantrel::RunCli(words, options);
    ReplayRun replay{run.status, run.output, vantrel::ReadFileBytes(errorFile)};
    std::filesystem::remove(errorFile);
    return replay;
}

// One JSON object per line of the output.
inline std::vector<nlohmann::json> JsonLines(const std::string& output)
{
    std::vector<nlohmann::json> objects;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        objects.push_back(nlohmann::json::parse(line));
    return objects;
}

inline std::string TestCapture(const std::string& name)
{
    return std::string(VANTREL_TESTDATA_DIR) + "/nmea/" + name;
}
