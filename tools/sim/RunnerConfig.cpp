#include "sim/RunnerConfig.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vantrel::sim {

namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace

RunnerConfig RunnerConfig::FromText(std::string_view text)
{
    RunnerConfig config;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (!line.empty() && line.front() == '[') {
            inSection = Lower(line) == "[config]";
            config.m_hasSection = config.m_hasSection || inSection;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inSection || equals == std::string_view::npos)
            continue;
        std::string_view value = Trim(line.substr(equals + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The first line of a key counts, as with the private-profile reader.
        config.m_values.emplace(Lower(Trim(line.substr(0, equals))), std::string(value));
    }
    return config;
}

RunnerConfig RunnerConfig::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("configuration file " + path + " cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    RunnerConfig config = FromText(text.str());
    if (!config.m_hasSection)
        throw std::runtime_error("configuration file " + path + " has no [CONFIG] section");
    return config;
}

std::optional<std::string> RunnerConfig::Value(std::string_view key) const
{
    const auto it = m_values.find(Lower(key));
    if (it == m_values.end())
        return std::nullopt;
    return it->second;
}

} // namespace vantrel::sim
