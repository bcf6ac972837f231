#include "sim/SentLog.h"

#include <cerrno>
#include <system_error>

namespace vantrel::sim {

namespace {

// A large buffer keeps the record cheap at a saturated line's rate.
constexpr std::size_t kBufferBytes = 1 << 20;

} // namespace

SentLog::SentLog(const std::string& path) : m_file(std::fopen(path.c_str(), "wb"))
{
    if (!m_file)
        throw std::system_error(errno, std::generic_category(), "sent log " + path);
    std::setvbuf(m_file, nullptr, _IOFBF, kBufferBytes);
}

SentLog::~SentLog()
{
    std::fclose(m_file);
}

void SentLog::Record(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        throw std::system_error(errno, std::generic_category(), "sent log write");
    m_recorded += bytes.size();
}

} // namespace vantrel::sim
