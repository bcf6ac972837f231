/*
 * Opens the log for appending, creating it if needed and emptying it unless append is set; a
 * failed open throws.
 */
#include "sim/TruthLog.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>

namespace vantrel::sim {

TruthLog::TruthLog(const std::string& path, bool append)
    : m_fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append ? 0 : O_TRUNC), 0644))
{
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "open truth log " + path);
}

} // namespace vantrel::sim
