#pragma once
// Runs `vantrel-cli replay` as a program in a given working directory and
// collects what it prints.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

struct ReplayRun {
    int exitCode = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// `environment` holds NAME=value words put before the command.
inline ReplayRun RunReplay(const std::string& arguments, const std::filesystem::path& workingDir,
                           const std::string& environment = {})
{
    const std::filesystem::path errorFile = workingDir.parent_path() / (workingDir.filename().string() + ".stderr");
    const std::string command = "cd '" + workingDir.string() + "' && " + environment + " '" VANTREL_CLI_PATH
                                "' replay " + arguments + " 2>'" + errorFile.string() + "'";
    ReplayRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char chunk[65536];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        run.output.append(chunk, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (FILE* errors = std::fopen(errorFile.c_str(), "rb")) {
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, errors)) > 0;)
            run.errors.append(chunk, n);
        std::fclose(errors);
    }
    std::filesystem::remove(errorFile);
    return run;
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
