#include "CliProcess.h"

#include "tests/support/FileContents.h"
#include "tests/support/ScopedWorkDir.h"
#include "tests/support/WaitChild.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

extern char** environ;

namespace vantrel::e2e {

CliProcess::CliProcess(const std::vector<std::string>& args, std::filesystem::path output,
                       std::filesystem::path errors)
    : m_output(std::move(output))
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> words = {"vantrel-cli"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const int error = ::posix_spawn(&m_pid, VANTREL_CLI_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        ADD_FAILURE() << "cannot start vantrel-cli: " << std::strerror(error);
        m_pid = -1;
        m_ended = true;
    }
}

CliProcess::~CliProcess()
{
    Wait(std::chrono::seconds(0));
}

std::vector<std::string> CliProcess::Lines() const
{
    return SplitLines(ReadFileBytes(m_output));
}

void CliProcess::Signal(int signal) const
{
    if (!m_ended)
        ::kill(m_pid, signal);
}

int CliProcess::Wait(std::chrono::seconds bound)
{
    if (m_ended)
        return -1;
    m_ended = true;
    return WaitChild(m_pid, bound);
}

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& output, std::chrono::seconds bound)
{
    CliProcess cli(args, output);
    CliResult result;
    result.status = cli.Wait(bound);
    result.lines = cli.Lines();
    return result;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace vantrel::e2e
