#include "settings/ModuleIdentity.h"

#include "nmea/NmeaChecksum.h"
#include "nmea/UbxFrame.h"

#include <cstdio>
#include <optional>

namespace vantrel {

namespace {

// What a module says goes into status lines and records: printable ASCII
// only, and no more than a line's worth.
constexpr std::size_t kLongest = 64;

std::string Printable(std::string_view text)
{
    std::string kept;
    for (const char c : text) {
        if (c >= 0x20 && c < 0x7F && kept.size() < kLongest)
            kept += c;
    }
    const std::size_t first = kept.find_first_not_of(' ');
    const std::size_t last = kept.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : kept.substr(first, last - first + 1);
}

// The fields after "$NAME," of the first whole sentence of that name whose
// checksum matches, up to its '*'.
std::optional<std::string_view> SentenceFields(std::string_view received, std::string_view name)
{
    const std::string head = "$" + std::string(name) + ",";
    for (std::size_t at = received.find(head); at != std::string_view::npos; at = received.find(head, at + 1)) {
        const std::size_t star = received.find('*', at);
        if (star == std::string_view::npos || received.size() < star + 3)
            return std::nullopt;
        const std::string_view sentence = received.substr(at, star + 3 - at);
        if (sentence.find_first_of("\r\n") == std::string_view::npos && NmeaChecksumMatches(sentence) == true)
            return received.substr(at + head.size(), star - at - head.size());
    }
    return std::nullopt;
}

std::string_view FirstField(std::string_view fields)
{
    return fields.substr(0, fields.find(','));
}

// The first field of the answer, or the whole answer when that is empty.
ModuleIdentity FirmwareOf(std::string_view received, std::string_view name, bool wholeAnswer)
{
    ModuleIdentity identity;
    if (const auto fields = SentenceFields(received, name)) {
        identity.firmware = Printable(wholeAnswer ? *fields : FirstField(*fields));
        if (identity.firmware.empty())
            identity.firmware = Printable(*fields);
    }
    return identity;
}

std::string CString(std::string_view bytes)
{
    return Printable(bytes.substr(0, bytes.find('\0')));
}

// MON-VER: swVersion (30 bytes), hwVersion (10), then extensions of 30
// bytes each; the firmware is the "FWVER=" extension, else swVersion.
ModuleIdentity UbxVersion(std::string_view payload)
{
    constexpr std::size_t kSoftware = 30;
    constexpr std::size_t kExtensionsStart = 40;
    constexpr std::size_t kExtension = 30;
    constexpr std::string_view kFirmware = "FWVER=";
    ModuleIdentity identity;
    identity.firmware = CString(payload.substr(0, kSoftware));
    for (std::size_t at = kExtensionsStart; at + kExtension <= payload.size(); at += kExtension) {
        const std::string extension = CString(payload.substr(at, kExtension));
        if (extension.starts_with(kFirmware) && extension.size() > kFirmware.size())
            identity.firmware = extension.substr(kFirmware.size());
    }
    return identity;
}

// SEC-UNIQID: version, three reserved bytes, then the id's bytes.
ModuleIdentity UbxUniqueId(std::string_view payload)
{
    ModuleIdentity identity;
    for (const char c : payload.substr(4)) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(c));
        identity.uniqueId += hex;
    }
    return identity;
}

ModuleIdentity UbxAnswer(std::string_view received)
{
    ModuleIdentity identity;
    if (const auto version = UbxFrame::FindPayload(received, 0x0A, 0x04))
        identity.Merge(UbxVersion(*version));
    if (const auto id = UbxFrame::FindPayload(received, 0x27, 0x03))
        identity.Merge(UbxUniqueId(*id));
    return identity;
}

} // namespace

ModuleIdentity ModuleIdentity::Read(RestartProtocol::Id protocol, std::string_view received)
{
    using Id = RestartProtocol::Id;
    switch (protocol) {
    case Id::Pmtk:
        return FirmwareOf(received, "PMTK705", false);
    case Id::Pair:
        return FirmwareOf(received, "PQTMVERNO", false);
    case Id::Teseo:
        return FirmwareOf(received, "PSTMVER", true);
    case Id::Ubx:
        return UbxAnswer(received);
    case Id::Sirf:
    case Id::Custom:
        break;
    }
    return {};
}

void ModuleIdentity::Merge(const ModuleIdentity& later)
{
    if (!later.firmware.empty())
        firmware = later.firmware;
    if (!later.uniqueId.empty())
        uniqueId = later.uniqueId;
}

std::string ModuleIdentity::Text() const
{
    std::string text = "Module: " + firmware;
    if (!uniqueId.empty())
        text += (firmware.empty() ? "id " : ", id ") + uniqueId;
    return text;
}

} // namespace vantrel
