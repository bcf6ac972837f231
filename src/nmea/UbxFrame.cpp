#include "nmea/UbxFrame.h"

namespace vantrel {

namespace {

constexpr char kSync[] = {'\xB5', '\x62'};

} // namespace

std::string UbxFrame::Check(std::string_view covered)
{
    std::uint8_t a = 0;
    std::uint8_t b = 0;
    for (const char c : covered) {
        a = static_cast<std::uint8_t>(a + static_cast<std::uint8_t>(c));
        b = static_cast<std::uint8_t>(b + a);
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
        if (frame.size() < kOverhead || static_cast<std::uint8_t>(frame[2]) != messageClass ||
            static_cast<std::uint8_t>(frame[3]) != id)
            continue;
        const std::size_t length = static_cast<std::uint8_t>(frame[4]) | static_cast<std::size_t>(static_cast<std::uint8_t>(frame[5])) << 8;
        if (frame.size() < kOverhead + length)
            continue;
        const std::string_view covered = frame.substr(2, 4 + length);
        if (frame.substr(6 + length, 2) == Check(covered))
            return frame.substr(6, length);
    }
    return std::nullopt;
}

} // namespace vantrel
