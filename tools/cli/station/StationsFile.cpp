#include "StationsFile.h"

#include "platform/FileInput.h"
#include "settings/ModuleModel.h"
#include "settings/RestartProtocol.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>

namespace vantrel {

namespace {

const std::array<std::string, 3> kPorts = {"gps", "main", "pair"};
const std::array<std::string, 3> kNumbers = {"gps-baud", "main-baud", "rf-type"};
const std::array<std::string, 2> kTalkers = {"gp", "all"};

bool IsRestartKey(const std::string& value)
{
    return vantrel::RestartProtocol::Keyed(value) != nullptr;
}

bool Contains(const auto& list, const std::string& word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

bool IsNumber(const std::string& text)
{
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

[[noreturn]] void Mistake(int line, const std::string& what)
{
    throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

StationEntry ParseLine(int number, const std::string& text)
{
    std::istringstream words(text);
    StationEntry entry;
    entry.line = number;
    words >> entry.model;
    if (!ModuleModel::Named(entry.model))
        Mistake(number, "unknown model " + entry.model + " (" + ModuleModel::NameList() + ")");
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos)
            Mistake(number, "expected KEY=VALUE, not " + word);
        const std::string key = word.substr(0, equals);
        const std::string value = word.substr(equals + 1);
        if (!Contains(kPorts, key) && !Contains(kNumbers, key) && key != "talkers" && key != "restart" &&
            key != "serial")
            Mistake(number,
                    "unknown key " + key + " (gps, main, pair, gps-baud, main-baud, rf-type, talkers, restart, serial)");
        if (value.empty() || (Contains(kNumbers, key) && !IsNumber(value)) ||
            (key == "talkers" && !Contains(kTalkers, value)) || (key == "restart" && !IsRestartKey(value)))
            Mistake(number, "bad value for " + key + ": '" + value + "'");
        if (!entry.Value(key).empty())
            Mistake(number, key + " given twice");
        entry.settings.emplace_back(key, value);
    }
    // Each port the model works with, named: without one the station's Run
    // would only say "[INFO] Please select a COM port!".
    const ModuleModel* model = ModuleModel::Named(entry.model);
    const std::pair<const char*, bool> needed[] = {
        {"gps", true}, {"main", model->UsesMain()}, {"pair", model->UsesPair()}};
    for (const auto& [key, needs] : needed) {
        if (needs && entry.Value(key).empty())
            Mistake(number, "the " + entry.model + " needs a " + key + " port (" + key + "=PORT)");
    }
    return entry;
}

} // namespace

std::string StationEntry::Value(const std::string& key) const
{
    for (const auto& [name, value] : settings) {
        if (name == key)
            return value;
    }
    return {};
}

std::vector<std::string> StationEntry::Arguments() const
{
    std::vector<std::string> arguments = {"--model", model};
    for (const auto& [key, value] : settings) {
        arguments.push_back("--" + key);
        arguments.push_back(value);
    }
    return arguments;
}

std::vector<StationEntry> StationsFile::Parse(const std::string& text)
{
    std::vector<StationEntry> stations;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        line = line.substr(0, line.find('#'));
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        stations.push_back(ParseLine(number, line));
    }
    if (stations.empty())
        throw std::runtime_error("no station listed");
    return stations;
}

std::vector<StationEntry> StationsFile::Read(const std::string& path)
{
    // A list of stations is a few lines: a larger file is a mistake (a
    // capture, a device), refused before it fills the memory.
    FileInput in(path);
    std::string text(kMaxBytes + 1, '\0');
    in.Stream().read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.Stream().gcount()));
    if (text.size() > kMaxBytes)
        throw std::runtime_error("larger than " + std::to_string(kMaxBytes / 1024) + " KiB: not a list of stations");
    return Parse(text);
}

} // namespace vantrel
