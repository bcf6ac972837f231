#include "nmea/Constellation.h"

#include <array>
#include <cstdio>
#include <utility>

namespace vantrel {

namespace {

constexpr std::array<std::pair<std::string_view, char>, 9> kTalkers = {{
    {"GP", 'G'},
    {"GN", 0},
    {"GL", 'R'},
    {"GA", 'E'},
    {"GB", 'C'},
    {"BD", 'C'},
    {"GQ", 'J'},
    {"QZ", 'J'},
    {"GI", 'I'},
}};

// NMEA 0183 numbers other systems above GPS in shared lists: SBAS 33-64,
// GLONASS 65-96; receivers number QZSS 193-202 and BeiDou 201-263 or 401-463
// in their own talkers' lists too.
SatelliteId FromRanges(int number)
{
    if (number >= 33 && number <= 64)
        return {'S', number};
    if (number >= 65 && number <= 96)
        return {'R', number - 64};
    if (number >= 193 && number <= 202)
        return {'J', number - 192};
    return {'G', number};
}

} // namespace

bool Constellation::IsTalker(std::string_view talker)
{
    for (const auto& [name, system] : kTalkers) {
        if (name == talker)
            return true;
    }
    return false;
}

char Constellation::OfTalker(std::string_view talker)
{
    for (const auto& [name, system] : kTalkers) {
        if (name == talker)
            return system;
    }
    return 0;
}

char Constellation::OfSystemId(int systemId)
{
    static constexpr char kSystems[] = {'G', 'R', 'E', 'C', 'J', 'I'};
    return systemId >= 1 && systemId <= 6 ? kSystems[systemId - 1] : 0;
}

SatelliteId Constellation::Identify(char system, int number)
{
    switch (system) {
    case 0:
    case 'G':
        return FromRanges(number);
    case 'R':
        return {'R', number > 64 ? number - 64 : number};
    case 'C':
        return {'C', number > 400 ? number - 400 : number > 200 ? number - 200 : number};
    case 'J':
        return {'J', number > 192 ? number - 192 : number};
    case 'E':
        return {'E', number > 300 ? number - 300 : number > 100 ? number - 100 : number};
    default:
        return {system, number};
    }
}

std::string Constellation::Label(const SatelliteId& id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%c%02d", id.system, id.number);
    return text;
}

} // namespace vantrel
