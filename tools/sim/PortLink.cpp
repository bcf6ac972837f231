#include "sim/PortLink.h"

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace vantrel::sim {

PortLink::PortLink(const fs::path& dir, const std::string& name, const std::string& target)
    : m_path(fs::absolute(dir) / name), m_target(target)
{
    fs::create_directories(dir);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(m_path, ec);
    if (fs::exists(st)) {
        if (!fs::is_symlink(st))
            throw std::runtime_error(m_path.string() + " exists and is not a link");
        if (fs::exists(m_path, ec))
            throw std::runtime_error(m_path.string() + " is the port of another running simulator");
    }
    // Made under a temporary name and renamed, so that the name never points
    // nowhere while another program looks at it.
    const fs::path temporary = m_path.string() + ".new";
    fs::remove(temporary, ec);
    fs::create_symlink(target, temporary);
    fs::rename(temporary, m_path);
}

PortLink::~PortLink()
{
    std::error_code ec;
    if (fs::is_symlink(m_path, ec) && fs::read_symlink(m_path, ec) == m_target)
        fs::remove(m_path, ec);
}

} // namespace vantrel::sim
