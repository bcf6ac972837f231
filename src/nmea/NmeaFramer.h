#pragma once
// Cuts what the GPS port delivers, one read at a time, into the pieces that
// the sentence handlers see: the text between two carriage returns, with the
// line feed that followed the earlier one still in front.
//
// A read rarely ends on a sentence boundary. The text after the last CR of a
// read is kept and put in front of the next read, so a sentence that arrives
// in two reads is handled once and whole. Text that never reaches a CR is
// dropped once it is longer than kMaxTail, so noise cannot grow the buffer.
//
// Binary that a module sends between its sentences never becomes a piece,
// and its CR, LF and "$" bytes cut nothing. A UBX frame whose checksum holds
// is passed over by its length (waiting for its rest when a read ends inside
// it). Any other binary, a damaged frame among it, is passed over up to the
// next frame or the next "$" that starts a sentence: a line of text whose
// name starts with two capitals or digits. Text that runs into binary
// without a CR goes with it.
//
// Every read that is cut ends with one empty piece: the handlers rely on it
// to clear the chip's fix report and to blank the satellite display while
// there is no position. A read that holds no "$" (with the kept text in
// front) is not cut at all, and an empty read changes nothing.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel {

class NmeaFramer {
public:
    static constexpr std::size_t kMaxTail = 4096;

    // The pieces of one read in order, the final empty piece included; none
    // when there is nothing to dispatch. Valid until the next Cut, which
    // reuses their storage: a read costs no allocation once the pieces have
    // grown to the reads' size.
    const std::vector<std::string>& Cut(std::string_view read);
    // Where piece `index` of the last Cut starts in the text that Cut took
    // apart: the tail kept before it, then the read.
    std::size_t PieceStart(std::size_t index) const { return m_starts[index]; }
    // What the last read left after its last CR, or a frame still coming.
    const std::string& Tail() const { return m_tail; }
    void Clear() { m_tail.clear(); }

private:
    // The first CR or binary byte from `from` on.
    std::size_t LineEndOrBinary(std::size_t from) const;
    // Where text resumes after the binary at `at`; none while a frame there,
    // or the sentence after it, has not come whole.
    std::optional<std::size_t> PassBinary(std::size_t at) const;
    // The next "$" from `from` on that starts a sentence (the last of a text
    // run that holds several), or the next frame; none before either has
    // come whole.
    std::optional<std::size_t> Resync(std::size_t from) const;
    // Whether a line that binary came before is the sentence that the line
    // resumes with, sound or damaged.
    static bool StartsSentence(std::string_view line);
    // Piece `count` of the read being cut: the text from `start` to `end`.
    void SetPiece(std::size_t count, std::size_t start, std::size_t end);

    std::string m_tail;
    // The kept tail and the read, put together.
    std::string m_text;
    std::vector<std::string> m_pieces;
    std::vector<std::size_t> m_starts;
};

} // namespace vantrel
