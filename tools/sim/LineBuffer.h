#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::sim {

// Collects the bytes the station writes and hands them back as lines. A line
// ends at CR or LF; CR LF, doubled line ends and blank lines give no empty
// lines, so "AT\r\n", "$PSRF101,...*2e\r\n\r\n" and a bare "\r\n" all come out
// right. A line longer than kMaxLine without an end is dropped, so a stream of
// noise cannot grow the buffer.
class LineBuffer {
public:
    void Append(std::string_view bytes);
    std::optional<std::string> NextLine();

    static constexpr std::size_t kMaxLine = 512;

private:
    std::string m_data;
};

} // namespace vantrel::sim
