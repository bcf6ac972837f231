/*
 * Converts run fields to text for storage and back: port lists and per-system counts as JSON,
 * limit comparisons as fixed words. Each writer has a matching reader that relies on the same keys
 * or words. The JSON readers throw on malformed text or a missing key, while CompareOf falls back
 * to AtMost.
 */
#include "records/StoredFields.h"

#include <nlohmann/json.hpp>

#include <array>
#include <utility>

namespace vantrel {

namespace {

using json = nlohmann::json;

// One table serves both directions; a changed word would make text written with the old one read
// as AtMost.
constexpr std::array<std::pair<Limit::Compare, const char*>, 3> kCompares = {{
    {Limit::Compare::AtMost, "AtMost"},
    {Limit::Compare::AtLeast, "AtLeast"},
    {Limit::Compare::Within, "Within"},
}};

// Stored texts may hold any byte a module sent: bytes that are no UTF-8
// become U+FFFD rather than failing the write.
std::string JsonText(const json& value)
{
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

std::string StoredFields::Ports(const std::vector<std::string>& ports)
{
    return JsonText(json(ports));
}

std::vector<std::string> StoredFields::PortsOf(const std::string& text)
{
    return json::parse(text).get<std::vector<std::string>>();
}

std::string StoredFields::Systems(const std::vector<SystemCount>& systems)
{
    // Starting from an array makes an empty list come out as [], where a default json value would
    // give null.
    json array = json::array();
    for (const SystemCount& s : systems)
        array.push_back({{"system", std::string(1, s.system)},
                         {"in_view", s.inView},
                         {"used", s.used},
                         {"mean_cn0", s.meanCn0 ? json(*s.meanCn0) : json(nullptr)}});
    return JsonText(array);
}

std::vector<SystemCount> StoredFields::SystemsOf(const std::string& text)
{
    std::vector<SystemCount> systems;
    for (const json& s : json::parse(text)) {
        const std::string system = s.at("system").get<std::string>();
        SystemCount count;
        // Only the first character is kept; an empty text becomes '?'.
        count.system = system.empty() ? '?' : system[0];
        count.inView = s.at("in_view").get<int>();
        count.used = s.at("used").get<int>();
        // A null leaves meanCn0 unset, so having no mean stays distinct from a mean of 0.
        if (!s.at("mean_cn0").is_null())
            count.meanCn0 = s.at("mean_cn0").get<double>();
        systems.push_back(count);
    }
    return systems;
}

const char* StoredFields::Compare(Limit::Compare compare)
{
    for (const auto& [value, text] : kCompares)
        if (value == compare)
            return text;
    return "AtMost";
}

Limit::Compare StoredFields::CompareOf(const std::string& text)
{
    for (const auto& [value, name] : kCompares)
        if (name == text)
            return value;
    return Limit::Compare::AtMost;
}

} // namespace vantrel
