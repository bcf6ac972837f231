#include "station/StationLog.h"

#include "platform/LocalTime.h"
#include "platform/RegularFile.h"

#include "station/LogWriteError.h"

#include <cerrno>

namespace vantrel {

std::string StationLog::Header(const std::tm& date)
{
    const std::string stars(40, '*');
    char middle[32];
    std::snprintf(middle, sizeof middle, "Log_%d%02d%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return stars + middle + stars + "\r\n";
}

std::tm StationLog::Today() const
{
    if (m_dateSource)
        return m_dateSource();
    return LocalTime::Of(std::time(nullptr));
}

std::string StationLog::Open()
{
    // Close-on-exec: the runner started during a run must not hold the log
    // open after the station has closed it.
    std::string error;
    std::FILE* file = RegularFile::OpenStream("log.txt", "ab", error);
    if (!file)
        return error;
    const std::string header = Header(Today());
    std::fwrite(header.data(), 1, header.size(), file);
    std::fflush(file);
    m_logFile = file;
    m_logOpen = true;
    return {};
}

void StationLog::Close()
{
    if (!m_logOpen)
        return;
    std::fclose(m_logFile);
    m_logFile = nullptr;
    m_logOpen = false;
}

void StationLog::Write(std::string_view text)
{
    if (!m_logOpen || text.empty())
        return;
    // Every byte read, NULs and all, reaches the file before the read is
    // shown or handled; a full disk ends the run rather than losing the log
    // without a word.
    const bool written =
        std::fwrite(text.data(), 1, text.size(), m_logFile) == text.size() && std::fflush(m_logFile) == 0;
    if (!written)
        throw LogWriteError(errno != 0 ? errno : EIO);
}

} // namespace vantrel
