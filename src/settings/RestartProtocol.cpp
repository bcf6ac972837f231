#include "settings/RestartProtocol.h"

#include "nmea/NmeaChecksum.h"
#include "nmea/UbxFrame.h"
#include "settings/ChoiceText.h"

#include <array>
#include <cstdio>

namespace vantrel {

namespace {

using Id = RestartProtocol::Id;
using Framing = RestartProtocol::Framing;

// The station's own restart sentence, reset modes 2 warm and 4 cold.
#define VANTREL_SIRF_RESTART "PSRF101,-2686700,-4304200,3851624,96000,497260,921,12,"

const std::array<RestartProtocol, 6> kProtocols = {{
    {Id::Sirf, "sirf", "SiRF", Framing::Sirf, {VANTREL_SIRF_RESTART "2", VANTREL_SIRF_RESTART "4", nullptr}, nullptr,
     {nullptr, nullptr}},
    {Id::Pmtk, "pmtk", "MediaTek PMTK", Framing::Nmea, {"PMTK102", "PMTK103", "PMTK101"}, nullptr, {"PMTK605", nullptr}},
    {Id::Pair, "pair", "Airoha PAIR", Framing::Nmea, {"PAIR005", "PAIR006", "PAIR004"}, "PAIR001",
     {"PQTMVERNO", nullptr}},
    // CFG-RST: navBbrMask 0x0000 hot, 0x0001 warm, 0xFFFF cold (little-endian),
    // resetMode 2 (the receiver's GNSS alone: the port and the line stay up).
    {Id::Ubx, "ubx", "u-blox UBX", Framing::Ubx, {"0604 0100 0200", "0604 FFFF 0200", "0604 0000 0200"}, nullptr,
     {"0A04", "2703"}}, // MON-VER, SEC-UNIQID
    {Id::Teseo, "teseo", "ST Teseo", Framing::Nmea, {"PSTMWARM", "PSTMCOLD", "PSTMHOT"}, nullptr,
     {"PSTMGETSWVER", nullptr}},
    {Id::Custom, "custom", "Custom", Framing::Operator, {nullptr, nullptr, nullptr}, nullptr, {nullptr, nullptr}},
}};

#undef VANTREL_SIRF_RESTART

std::optional<int> HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return std::nullopt;
}

// Pairs of hex digits, spaces between pairs allowed.
std::optional<std::string> HexBytes(std::string_view text)
{
    // A plain int and a flag for the pending high digit: GCC's optimiser
    // takes an optional<int> here for one read before it is set.
    std::string bytes;
    int high = 0;
    bool pending = false;
    for (const char c : text) {
        if (c == ' ' && !pending)
            continue;
        const std::optional<int> digit = HexDigit(c);
        if (!digit)
            return std::nullopt;
        if (pending)
            bytes += static_cast<char>(high * 16 + *digit);
        else
            high = *digit;
        pending = !pending;
    }
    if (pending || bytes.empty())
        return std::nullopt;
    return bytes;
}

std::string UbxMessage(std::string_view hex)
{
    const std::string bytes = *HexBytes(hex);
    return UbxFrame::Make(static_cast<std::uint8_t>(bytes[0]), static_cast<std::uint8_t>(bytes[1]), bytes.substr(2));
}

std::string Checksum(std::string_view body, const char* format)
{
    char hex[3];
    std::snprintf(hex, sizeof hex, format, NmeaChecksum(body));
    return hex;
}

std::string Framed(Framing framing, std::string_view message)
{
    switch (framing) {
    case Framing::Sirf:
        return "$" + std::string(message) + "*" + Checksum(message, "%02x") + "\r\n";
    case Framing::Ubx:
        return UbxMessage(message);
    case Framing::Nmea:
    case Framing::Operator:
        break;
    }
    return RestartProtocol::NmeaSentence(message);
}

// The digits that end a message's body: PAIR's command number.
std::string_view TrailingDigits(std::string_view body)
{
    std::size_t start = body.size();
    while (start > 0 && body[start - 1] >= '0' && body[start - 1] <= '9')
        --start;
    return body.substr(start);
}

} // namespace

std::span<const RestartProtocol> RestartProtocol::All()
{
    return kProtocols;
}

const RestartProtocol* RestartProtocol::Keyed(std::string_view key)
{
    for (const RestartProtocol& protocol : kProtocols) {
        if (protocol.key == key)
            return &protocol;
    }
    return nullptr;
}

const RestartProtocol& RestartProtocol::Sirf()
{
    return kProtocols[0];
}

std::string RestartProtocol::KeyList()
{
    return ChoiceText(Keys());
}

std::vector<std::string> RestartProtocol::Keys()
{
    std::vector<std::string> keys;
    for (const RestartProtocol& protocol : kProtocols)
        keys.emplace_back(protocol.key);
    return keys;
}

std::string RestartProtocol::NmeaSentence(std::string_view body)
{
    return "$" + std::string(body) + "*" + Checksum(body, "%02X") + "\r\n";
}

bool RestartProtocol::OffersHot(const CustomRestart& custom) const
{
    return Command(StartType::Hot, custom).has_value();
}

std::optional<std::string> RestartProtocol::Command(StartType type, const CustomRestart& custom) const
{
    const auto index = static_cast<std::size_t>(type);
    if (framing == Framing::Operator)
        return FrameText(custom[index]);
    if (restart[index] == nullptr)
        return std::nullopt;
    return Framed(framing, restart[index]);
}

std::vector<std::string> RestartProtocol::IdentityQueries() const
{
    std::vector<std::string> queries;
    for (const char* query : identity) {
        if (query != nullptr)
            queries.push_back(Framed(framing, query));
    }
    return queries;
}

std::optional<int> RestartProtocol::AckResult(std::string_view received, StartType type) const
{
    const char* command = restart[static_cast<std::size_t>(type)];
    if (ack == nullptr || command == nullptr)
        return std::nullopt;
    const std::string head = "$" + std::string(ack) + "," + std::string(TrailingDigits(command)) + ",";
    const std::size_t at = received.find(head);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t star = received.find('*', at);
    if (star == std::string_view::npos || received.size() < star + 3)
        return std::nullopt;
    const std::string_view sentence = received.substr(at, star + 3 - at);
    const std::string_view result = sentence.substr(head.size(), star - at - head.size());
    if (NmeaChecksumMatches(sentence) != true || result.empty() || result.size() > 3 ||
        result.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return std::stoi(std::string(result));
}

std::optional<std::string> RestartProtocol::FrameText(std::string_view text)
{
    constexpr std::string_view kHex = "hex:";
    if (text.substr(0, kHex.size()) == kHex)
        return HexBytes(text.substr(kHex.size()));
    // One line end may close the text; anything after it would be a second command.
    std::string_view line = text;
    if (line.ends_with("\r\n"))
        line.remove_suffix(2);
    else if (line.ends_with("\n") || line.ends_with("\r"))
        line.remove_suffix(1);
    if (line.empty() || line.find_first_of("\r\n") != std::string_view::npos)
        return std::nullopt;
    if (line.front() == '$' && line.find('*') == std::string_view::npos)
        return NmeaSentence(line.substr(1));
    return std::string(line) + "\r\n";
}

} // namespace vantrel
