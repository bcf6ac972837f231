#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "sim/LineBuffer.h"
#include "sim/UbxPacket.h"

namespace vantrel::sim {

// Takes apart what the station writes on the GPS port, as a module's input
// parser does: text lines (cut as LineBuffer cuts them) and UBX frames, which
// arrive as binary on the same port. NMEA text is ASCII, so a 0xB5 byte ends
// the text before it. A frame whose checksum is wrong, or whose length is
// beyond kMaxPayload, is dropped and the search for the next one goes on
// after its first sync byte, as a receiver resynchronises.
class CommandReader {
public:
    using Command = std::variant<std::string, UbxPacket>;

    void Append(std::string_view bytes);
    std::optional<Command> Next();

    // No command the module takes is longer.
    static constexpr std::size_t kMaxPayload = 256;

private:
    enum class Frame { Taken, Dropped, Incomplete };
    Frame TakeFrame(UbxPacket& packet);

    std::string m_data; // bytes not yet taken apart
    LineBuffer m_text;  // the text before the next frame
};

} // namespace vantrel::sim
