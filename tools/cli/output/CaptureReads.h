#pragma once
// Cuts receiver captures into the reads that `replay` hands the window, as
// the captures are read, so that no capture is ever held whole.
//
// A capture is text with one sentence a line; lines that start with '#' are
// comments. Every other line becomes the line with CR LF at its end, whether
// the file kept the CR or not. Reads are one such line each, or N bytes each
// of a capture's lines put together; the last read of a capture may be
// shorter, and the next capture starts a read of its own.
//
// A line longer than kMaxHeldLine (noise, a device read as a capture) is
// handed on in parts as it comes, every byte in order, so that memory stays
// bounded: in bytes mode nothing changes; in line mode each part is a read
// of its own, and the last one ends with the CR LF.
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace vantrel {

class CaptureReads {
public:
    // Gets each read as it is complete; the text is valid during the call.
    using Sink = std::function<void(const std::string& read)>;

    // bytes == 0 cuts one read per line.
    static constexpr std::size_t kMaxHeldLine = 64 * 1024;

    CaptureReads(std::size_t bytes, Sink sink);

    // The next bytes of the capture under way, cut anywhere.
    void Take(std::string_view block);
    // Ends the capture under way: its last line and its last, short read.
    void EndCapture();
    // Takes a whole capture from an open file, block by block; false on a
    // read error (what was read so far has been cut).
    bool TakeFile(std::FILE* file);

private:
    void TakeLine(std::string_view line);
    void SpillLine();
    void Emit(std::string_view text);
    void AppendToStream(std::string_view text);

    std::size_t m_bytes;
    Sink m_sink;
    // The start of a line that the last block left unfinished.
    std::string m_line;
    // The line under way was longer than kMaxHeldLine and has been handed
    // on in part; it was a comment, and nothing of it goes on.
    bool m_lineSpilled = false;
    bool m_lineIsComment = false;
    // The read being put together.
    std::string m_read;
};

} // namespace vantrel
