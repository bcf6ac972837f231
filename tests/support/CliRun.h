#pragma once
// vantrel-cli run as a program: its exit status and everything it printed.
#include <cstdio>
#include <string>
#include <sys/wait.h>

struct CliRun {
    int status;
    std::string output;
};

inline CliRun RunCli(const std::string& arguments, const std::string& environment = "")
{
    const std::string command = environment + " '" VANTREL_CLI_PATH "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, {}};
    std::string output;
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, pipe)) > 0;)
        output.append(chunk, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}
