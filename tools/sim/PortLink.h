#pragma once

#include <filesystem>
#include <string>

namespace vantrel::sim {

// A symbolic link with a stable, telling name (for example DIR/rx10-gps) to a
// pseudo-terminal whose number changes from run to run. The link is removed
// again when this object goes, if it still points where it was made to point.
// Its path is absolute, so that the station can open it from any folder.
class PortLink {
public:
    // Throws std::runtime_error when the name is taken by a live port or by
    // something that is not a link; a link left dangling by an earlier run is
    // replaced.
    PortLink(const std::filesystem::path& dir, const std::string& name,
             const std::string& target);
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::string m_target;
};

} // namespace vantrel::sim
