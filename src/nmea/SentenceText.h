#pragma once
// What tells NMEA text from the binary that some modules send on the same
// line. NMEA sentences are printable ASCII between "$" and CR LF; a damaged
// line may still hold white space or NUL bytes (a line break, or a module
// padding its buffer, reads as NULs), but binary frames always carry bytes
// that no text line holds.
#include <string_view>

namespace vantrel {

// A byte that no NMEA line holds, damaged or not: above 0x7E, or a control
// byte other than NUL, tab, LF and CR.
constexpr bool IsBinaryByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x7E || (byte < 0x20 && byte != '\0' && byte != '\t' && byte != '\n' && byte != '\r');
}

// Whether a piece cut from the line is a sentence, sound or damaged: after
// the line feed that may lead it, a "$", the sentence's address (the text up
// to the first "," or "*"; one character at least) in printable characters,
// and no binary byte. Damage leaves the address alone far more often than
// binary forms one.
bool IsSentenceText(std::string_view piece);

} // namespace vantrel
