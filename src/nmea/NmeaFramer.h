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
// Every read that is cut ends with one empty piece: the handlers rely on it
// to clear the chip's fix report and to blank the satellite display while
// there is no position. A read that holds no "$" (with the kept text in
// front) is not cut at all, and an empty read changes nothing.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class NmeaFramer {
public:
    static constexpr std::size_t kMaxTail = 4096;

    // The pieces of one read in order, the final empty piece included; none
    // when there is nothing to dispatch. Valid until the next Cut, which
    // reuses their storage: a read costs no allocation once the pieces have
    // grown to the reads' size.
    const std::vector<std::string>& Cut(std::string_view read);
    // What the last read left after its last CR.
    const std::string& Tail() const { return m_tail; }
    void Clear() { m_tail.clear(); }

private:
    // Piece `count` of the read being cut.
    void SetPiece(std::size_t count, std::string_view piece);

    std::string m_tail;
    // The kept tail and the read, put together.
    std::string m_text;
    std::vector<std::string> m_pieces;
};
