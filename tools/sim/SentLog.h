#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace vantrel::sim {

// Every byte that a port really handed to the terminal, in order, in a file:
// the record against which a reader's own log can be checked byte for byte.
// Bytes dropped before they went out (a full queue) are not in it. Writes are
// buffered; the file is complete once the object is gone, which the
// simulator's orderly end on SIGINT and SIGTERM ensures.
class SentLog {
public:
    // Throws std::system_error when the file cannot be created.
    explicit SentLog(const std::string& path);
    ~SentLog();
    SentLog(const SentLog&) = delete;
    SentLog& operator=(const SentLog&) = delete;

    void Record(std::string_view bytes);
    std::size_t Recorded() const { return m_recorded; }

private:
    std::FILE* m_file;
    std::size_t m_recorded = 0;
};

} // namespace vantrel::sim
