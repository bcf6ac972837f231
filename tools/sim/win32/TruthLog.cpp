#include "sim/TruthLog.h"

#include "platform/RegularFile.h"

#include <fcntl.h>
#include <stdexcept>

namespace vantrel::sim {

namespace {

// The file's handle is not inherited, so no runner the station starts later
// keeps the log open.
int OpenLog(const std::string& path, bool append)
{
    std::string error;
    const int fd = RegularFile::Open(path, O_WRONLY | O_CREAT | O_APPEND | (append ? 0 : O_TRUNC), error);
    if (fd < 0)
        throw std::runtime_error("open truth log " + error);
    return fd;
}

} // namespace

TruthLog::TruthLog(const std::string& path, bool append) : m_fd(OpenLog(path, append)) {}

} // namespace vantrel::sim
