#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vantrel::soak {

// One reply that a line exchange read from a port: where it began in the
// port's input (bytes delivered before it since the port was opened) and the
// bytes themselves.
struct ExchangeRead {
    std::uint64_t offset = 0;
    std::string bytes;
};

// The file of the replies that a port's exchanges took from its input, so that
// a comparison of the port's input with log.txt can account for them. Each
// entry is a line "@OFFSET LENGTH", then LENGTH raw bytes, then a line end.
// Entries go out at once, so the file is whole up to the last entry even when
// the station is killed.
class ExchangeJournal {
public:
    // Throws std::runtime_error when the file cannot be created or is no
    // regular file (a FIFO, a device).
    explicit ExchangeJournal(const std::string& path);
    ~ExchangeJournal();
    ExchangeJournal(const ExchangeJournal&) = delete;
    ExchangeJournal& operator=(const ExchangeJournal&) = delete;

    // The caller serialises the calls (the port lock does).
    void Record(std::uint64_t offset, const std::string& bytes);

    // The entries of a journal's text; throws std::runtime_error on a
    // malformed one (a cut last entry is dropped: the station may have been
    // killed while writing it).
    static std::vector<ExchangeRead> Parse(const std::string& text);

private:
    std::FILE* m_file;
};

} // namespace vantrel::soak
