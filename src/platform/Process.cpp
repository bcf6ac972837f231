#include "platform/Process.h"

#include <utility>

namespace vantrel {

Process::Process(const std::string& program, const std::vector<std::string>& arguments)
    : Process(program, arguments, Options())
{
}

std::vector<std::string> Process::ReadLines()
{
    std::vector<std::string> lines;
    if (!OutputOpen())
        return lines;
    char chunk[4096];
    const std::size_t got = ReadOutput(chunk, sizeof chunk);
    m_partial.append(chunk, got);
    for (std::size_t end; (end = m_partial.find('\n')) != std::string::npos;) {
        // A Windows child's text output ends its lines with CR LF. The
        // station's own lines never hold a bare CR: it prints one as \x0D.
        const std::size_t length = end > 0 && m_partial[end - 1] == '\r' ? end - 1 : end;
        lines.push_back(m_partial.substr(0, length));
        m_partial.erase(0, end + 1);
    }
    if (got == 0 && !m_partial.empty())
        lines.push_back(std::exchange(m_partial, {}));
    return lines;
}

std::optional<int> Process::End(std::chrono::milliseconds grace)
{
    Stop();
    const std::optional<int> status = Wait(grace);
    if (!status)
        Kill();
    return status;
}

} // namespace vantrel
