#pragma once
// A full disk for one test: no file of this process may grow past `bytes`,
// so every write past a file that size fails (EFBIG) as on a full disk.
// Child processes started meanwhile inherit the limit: start them first.
#include <csignal>
#include <sys/resource.h>

namespace vantrel {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        m_oldSignal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead
        const rlimit limit{bytes, m_saved.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_oldSignal)(int) = SIG_DFL;
};

} // namespace vantrel
