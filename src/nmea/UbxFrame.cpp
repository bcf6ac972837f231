#include "nmea/UbxFrame.h"

namespace vantrel {

namespace {

constexpr char kSync[] = {'\xB5', '\x62'};
// Sync, class and id come before the length.
constexpr std::size_t kLengthAt = 4;
constexpr std::size_t kPayloadAt = kLengthAt + 2;

unsigned char Byte(std::string_view text, std::size_t at)
{
    return static_cast<unsigned char>(text[at]);
}

} // namespace

UbxFrame::Start UbxFrame::At(std::string_view text)
{
    if (text.empty() || text[0] != kSync[0] || (text.size() > 1 && text[1] != kSync[1]))
        return {};
    if (text.size() < kPayloadAt)
        return {Kind::Partial, 0};
    const std::size_t payload = Byte(text, kLengthAt) | static_cast<std::size_t>(Byte(text, kLengthAt + 1)) << 8;
    const std::size_t size = payload + kOverhead;
    if (text.size() < size)
        return {Kind::Partial, size};
    const bool holds = text.substr(size - 2, 2) == Check(text.substr(2, kPayloadAt - 2 + payload));
    return {holds ? Kind::Whole : Kind::Damaged, size};
}

std::string UbxFrame::Check(std::string_view classToPayload)
{
    unsigned char a = 0;
    unsigned char b = 0;
    for (const char c : classToPayload) {
        a = static_cast<unsigned char>(a + static_cast<unsigned char>(c));
        b = static_cast<unsigned char>(b + a);
    }
    return {static_cast<char>(a), static_cast<char>(b)};
}

std::string UbxFrame::Make(std::uint8_t messageClass, std::uint8_t id, std::string_view payload)
{
    std::string covered = {static_cast<char>(messageClass), static_cast<char>(id),
                           static_cast<char>(payload.size() & 0xFF), static_cast<char>((payload.size() >> 8) & 0xFF)};
    covered.append(payload);
    return std::string(kSync, sizeof kSync) + covered + Check(covered);
}

std::optional<std::string_view> UbxFrame::FindPayload(std::string_view bytes, std::uint8_t messageClass,
                                                      std::uint8_t id)
{
    const std::string_view sync(kSync, sizeof kSync);
    for (std::size_t at = bytes.find(sync); at != std::string_view::npos; at = bytes.find(sync, at + 1)) {
        const std::string_view frame = bytes.substr(at);
        if (frame.size() < kPayloadAt || Byte(frame, 2) != messageClass || Byte(frame, 3) != id)
            continue;
        if (const Start start = At(frame); start.kind == Kind::Whole)
            return frame.substr(kPayloadAt, start.size - kOverhead);
    }
    return std::nullopt;
}

} // namespace vantrel
