#include "sim/Replayer.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace vantrel::sim {

namespace {

// The time field of a sentence that carries the epoch's time, or "".
std::string_view TimeOf(std::string_view line)
{
    const std::size_t dollar = line.find('$');
    if (dollar == std::string_view::npos || line.size() < dollar + 7)
        return {};
    const std::string_view name = line.substr(dollar + 3, 3);
    static constexpr std::array<std::string_view, 4> kFieldOne{"GGA", "RMC", "ZDA", "GNS"};
    int field = 0;
    for (const auto n : kFieldOne)
        if (name == n)
            field = 1;
    if (name == "GLL")
        field = 5;
    if (field == 0)
        return {};
    std::string_view rest = line.substr(dollar);
    for (int i = 0; i < field; ++i) {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos)
            return {};
        rest.remove_prefix(comma + 1);
    }
    return rest.substr(0, rest.find_first_of(",*"));
}

} // namespace

std::vector<std::string> Replayer::SplitEpochs(const std::string& text)
{
    std::vector<std::string> epochs;
    std::string current;
    std::string currentTime;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        const std::string_view time = TimeOf(line);
        if (!time.empty() && time != currentTime) {
            if (!currentTime.empty() && !current.empty()) {
                epochs.push_back(current);
                current.clear();
            }
            currentTime = time;
        }
        current.append(line);
        current += "\r\n";
    }
    if (!current.empty())
        epochs.push_back(current);
    return epochs;
}

Replayer::Replayer(const std::string& path, double speed)
    : m_spacing(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / speed)))
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read capture " + path);
    std::ostringstream text;
    text << in.rdbuf();
    m_epochs = SplitEpochs(text.str());
    if (m_epochs.empty())
        throw std::runtime_error("capture " + path + " holds no sentences");
}

void Replayer::Start(Clock::time_point now)
{
    m_start = now;
    m_position = 0;
}

Replayer::Clock::time_point Replayer::NextEpoch() const
{
    return m_start + m_spacing * static_cast<long>(m_position);
}

std::string Replayer::TakeEpoch()
{
    return Finished() ? std::string() : m_epochs[m_position++];
}

} // namespace vantrel::sim
