#include "CliProcess.h"

#include "tests/support/FileContents.h"

namespace vantrel::e2e {

namespace {

std::vector<std::string> CliWords(const std::vector<std::string>& args)
{
    std::vector<std::string> words = {"vantrel-cli"};
    words.insert(words.end(), args.begin(), args.end());
    return words;
}

// The lines of a text, without their line ends.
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

Process::Options CliOptions(const std::filesystem::path& output, const std::filesystem::path& errors)
{
    Process::Options options;
    options.output = Process::Stream::File(output);
    options.errors = errors.empty() ? Process::Stream::Parent() : Process::Stream::File(errors);
    return options;
}

} // namespace

CliProcess::CliProcess(const std::vector<std::string>& args, std::filesystem::path output,
                       std::filesystem::path errors)
    : m_output(std::move(output)), m_process(VANTREL_CLI_PATH, CliWords(args), CliOptions(m_output, errors))
{
}

std::vector<std::string> CliProcess::Lines() const
{
    return SplitLines(ReadFileBytes(m_output));
}

int CliProcess::Wait(std::chrono::seconds bound)
{
    const std::optional<int> status = m_process.Wait(bound);
    if (!status)
        m_process.Kill();
    return status.value_or(-1);
}

CliResult RunCli(const std::vector<std::string>& args, const std::filesystem::path& output, std::chrono::seconds bound)
{
    CliProcess cli(args, output);
    CliResult result;
    result.status = cli.Wait(bound);
    result.lines = cli.Lines();
    return result;
}

} // namespace vantrel::e2e
