#include "sim/TruthLog.h"

#include <cerrno>
#include <unistd.h>

namespace vantrel::sim {

TruthLog::~TruthLog()
{
    ::close(m_fd);
}

double TruthLog::Seconds(Clock::time_point when)
{
    // Microseconds are kept exactly; a double holds them for any uptime.
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch());
    return static_cast<double>(us.count()) / 1e6;
}

void TruthLog::Write(Clock::time_point when, const std::string& event, nlohmann::ordered_json fields)
{
    nlohmann::ordered_json line;
    line["t"] = Seconds(when);
    line["event"] = event;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        line[it.key()] = it.value();
    const std::string text = line.dump() + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace vantrel::sim
