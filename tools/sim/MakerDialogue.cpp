#include "sim/MakerDialogue.h"

#include <algorithm>
#include <cstdio>

#include "nmea/NmeaChecksum.h"
#include "sim/NmeaEpochWriter.h"
#include "sim/PayloadWriter.h"
#include "sim/RestartSentence.h"

namespace vantrel::sim {

namespace {

// The body between "$" and "*" of a sentence with exactly two upper-case
// checksum digits that match it; none for anything else.
std::optional<std::string_view> CheckedBody(std::string_view line)
{
    const std::size_t star = line.find('*');
    if (line.empty() || line[0] != '$' || star == std::string_view::npos || star + 3 != line.size())
        return std::nullopt;
    const std::string_view body = line.substr(1, star - 1);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", NmeaChecksum(body));
    if (line.substr(star + 1) != digits)
        return std::nullopt;
    return body;
}

bool AllDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

MakerResponse Answer(std::string answer)
{
    return {std::move(answer), std::nullopt, ""};
}

// The text commands that restart, by maker.
const struct {
    ModuleProtocol protocol;
    std::string_view command;
    StartKind kind;
} kRestarts[] = {
    {ModuleProtocol::Pmtk, "PMTK101", StartKind::Hot},
    {ModuleProtocol::Pmtk, "PMTK102", StartKind::Warm},
    {ModuleProtocol::Pmtk, "PMTK103", StartKind::Cold},
    {ModuleProtocol::Pmtk, "PMTK104", StartKind::Cold}, // full cold: a cold start here
    {ModuleProtocol::Pair, "PAIR004", StartKind::Hot},
    {ModuleProtocol::Pair, "PAIR005", StartKind::Warm},
    {ModuleProtocol::Pair, "PAIR006", StartKind::Cold},
    {ModuleProtocol::Teseo, "PSTMHOT", StartKind::Hot},
    {ModuleProtocol::Teseo, "PSTMWARM", StartKind::Warm},
    {ModuleProtocol::Teseo, "PSTMCOLD", StartKind::Cold},
};

// The text identity queries and their answers, fixed so that tests can
// expect them (see the README). Teseo's may name what it asks for: ",N".
const struct {
    ModuleProtocol protocol;
    std::string_view query;
    bool takesNumber;
    std::string_view answer;
} kQueries[] = {
    {ModuleProtocol::Pmtk, "PMTK605", false, "PMTK705,AXN_5.1.7_3333_19020118,0027,SIM-PMTK,1.0"},
    {ModuleProtocol::Pair, "PQTMVERNO", false, "PQTMVERNO,SIMPAIR01A01S,2026/01/02,03:04:05"},
    {ModuleProtocol::Teseo, "PSTMGETSWVER", true, "PSTMVER,BINIMG_4.6.15.1_CP_LIV3FL_RTM"},
};

bool Asks(std::string_view body, std::string_view query, bool takesNumber)
{
    if (body.substr(0, query.size()) != query)
        return false;
    const std::string_view argument = body.substr(query.size());
    return argument.empty() || (takesNumber && argument[0] == ',' && AllDigits(argument.substr(1)));
}

constexpr std::string_view kUbxSoftware = "ROM CORE 3.01 (107888)";
constexpr std::string_view kUbxHardware = "00080000";
constexpr std::string_view kUbxExtensions[] = {"FWVER=SPG 3.01", "PROTVER=18.00", "MOD=SIM-UBX"};

constexpr std::uint8_t kClassCfg = 0x06, kIdCfgRst = 0x04;
constexpr std::uint8_t kClassMon = 0x0A, kIdMonVer = 0x04;
constexpr std::uint8_t kClassSec = 0x27, kIdSecUniqId = 0x03;
constexpr std::uint8_t kGnssOnlyReset = 2;
constexpr unsigned kEphemerisBit = 0x0001;

} // namespace

MakerDialogue::MakerDialogue(ModuleProtocol protocol, int pairResult, std::uint64_t seed)
    : m_protocol(protocol), m_pairResult(pairResult), m_seed(seed)
{
}

MakerResponse MakerDialogue::Handle(const std::string& line) const
{
    if (m_protocol == ModuleProtocol::Sirf) {
        if (const auto kind = RestartSentence::Parse(line))
            return {"", kind, "PSRF101"};
        return {};
    }
    const auto body = CheckedBody(line);
    if (!body)
        return {};
    for (const auto& restart : kRestarts)
        if (restart.protocol == m_protocol && restart.command == *body)
            return Restart(restart.command, restart.kind);
    for (const auto& query : kQueries)
        if (query.protocol == m_protocol && Asks(*body, query.query, query.takesNumber))
            return Answer(NmeaEpochWriter::Frame(query.answer));
    return {};
}

// PAIR acknowledges a restart right after the command, before the start
// shows in the epochs, and refuses it with a result other than 0.
MakerResponse MakerDialogue::Restart(std::string_view command, StartKind kind) const
{
    if (m_protocol != ModuleProtocol::Pair)
        return {"", kind, std::string(command)};
    const std::string ack =
        NmeaEpochWriter::Frame("PAIR001," + std::string(command.substr(4)) + "," + std::to_string(m_pairResult));
    if (m_pairResult != 0)
        return Answer(ack);
    return {ack, kind, std::string(command)};
}

MakerResponse MakerDialogue::Handle(const UbxPacket& packet) const
{
    if (m_protocol != ModuleProtocol::Ubx)
        return {};
    if (packet.cls == kClassCfg && packet.id == kIdCfgRst)
        return CfgRst(packet);
    if (!packet.payload.empty())
        return {};
    if (packet.cls == kClassMon && packet.id == kIdMonVer)
        return Answer(MonVer().Encode());
    if (packet.cls == kClassSec && packet.id == kIdSecUniqId)
        return Answer(SecUniqId().Encode());
    return {};
}

MakerResponse MakerDialogue::CfgRst(const UbxPacket& packet) const
{
    if (packet.payload.size() != 4 || static_cast<std::uint8_t>(packet.payload[2]) != kGnssOnlyReset)
        return {};
    const unsigned mask = static_cast<std::uint8_t>(packet.payload[0]) |
                          (static_cast<unsigned>(static_cast<std::uint8_t>(packet.payload[1])) << 8);
    const StartKind kind = mask == 0 ? StartKind::Hot : mask == kEphemerisBit ? StartKind::Warm : StartKind::Cold;
    return {"", kind, "UBX-CFG-RST"};
}

// swVersion (30 bytes), hwVersion (10), then extensions of 30 bytes each.
UbxPacket MakerDialogue::MonVer() const
{
    PayloadWriter payload;
    payload.Text(kUbxSoftware, 30).Text(kUbxHardware, 10);
    for (const std::string_view extension : kUbxExtensions)
        payload.Text(extension, 30);
    return {kClassMon, kIdMonVer, payload.Bytes()};
}

// version 1, three reserved bytes, then the five-byte unique id: the seed's
// low 40 bits, most significant byte first.
UbxPacket MakerDialogue::SecUniqId() const
{
    PayloadWriter payload;
    payload.Number(1, 1).Number(0, 3);
    for (int shift = 32; shift >= 0; shift -= 8)
        payload.Number(static_cast<std::int64_t>((m_seed >> shift) & 0xFFu), 1);
    return {kClassSec, kIdSecUniqId, payload.Bytes()};
}

} // namespace vantrel::sim
