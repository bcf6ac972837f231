#pragma once
// How modules of each make are restarted and asked who they are, one row a
// protocol: the messages of a restart for each start type, whether the
// module acknowledges it, and the queries of its identity. The station's own
// models keep the restart the model table gives them; a module of another
// make (the model Other) is restarted by the protocol chosen for it.
//
// Every checksum is computed here from the message's body: the table holds
// no checksum, so a wrong one cannot be copied into it.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

// The start types in the order the start-type list offers them.
enum class StartType { Warm = 0, Cold = 1, Hot = 2 };

// The operator's texts of the Custom protocol, by start type (warm, cold,
// hot); an empty text: that start type is not offered.
using CustomRestart = std::array<std::string, 3>;

struct RestartProtocol {
    enum class Id { Sirf, Pmtk, Pair, Ubx, Teseo, Custom };
    // How the table's messages become bytes.
    enum class Framing {
        // The station's own restart sentence: "*hh" in lower-case digits and
        // CR LF, sent by the line exchange, which adds a CR LF of its own.
        Sirf,
        // "$BODY*HH\r\n", the checksum in upper-case digits.
        Nmea,
        // A UBX frame; the message is its class, id and payload in hex.
        Ubx,
        // The operator's texts (FrameText).
        Operator,
    };

    Id id;
    const char* key;  // as Config.ini, the CLI and the stations file name it
    const char* name; // as the settings dialog lists it
    Framing framing;
    // The restart message of each start type (warm, cold, hot); null: the
    // start type is not offered.
    std::array<const char*, 3> restart;
    // The body of the acknowledgement ("PAIR001": "$PAIR001,<command>,<result>");
    // null when the module sends none.
    const char* ack;
    // The identity queries, asked in this order; null: no more.
    std::array<const char*, 2> identity;

    static std::span<const RestartProtocol> All();
    // The row of that key; null for an unknown key.
    static const RestartProtocol* Keyed(std::string_view key);
    static const RestartProtocol& Sirf();
    // "sirf, pmtk, pair, ubx, teseo or custom", for messages and help texts.
    static std::string KeyList();
    // Every row's key, in the table's order.
    static std::vector<std::string> Keys();

    bool OffersHot(const CustomRestart& custom) const;
    // The bytes of the restart, line end included; none when the start type
    // has none (or the operator's text is not valid).
    std::optional<std::string> Command(StartType type, const CustomRestart& custom) const;
    // The bytes of each identity query.
    std::vector<std::string> IdentityQueries() const;
    // The result of the restart's acknowledgement (0: done) once one has come
    // whole in `received`; none before, and always for a protocol without one.
    std::optional<int> AckResult(std::string_view received, StartType type) const;

    // The bytes an operator's text stands for: after "hex:", pairs of hex
    // digits (spaces between them allowed) as they are; any other text with
    // "*HH" added to a "$" sentence that has no checksum and CR LF when it
    // has no line end. None for an empty text, bad hex, or a line end inside
    // the text.
    static std::optional<std::string> FrameText(std::string_view text);
    // "$BODY*HH\r\n".
    static std::string NmeaSentence(std::string_view body);
};

} // namespace vantrel
