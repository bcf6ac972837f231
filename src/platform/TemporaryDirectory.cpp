#include "platform/TemporaryDirectory.h"

namespace vantrel {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix, const std::filesystem::path& base)
    : m_path(Make(base, prefix))
{
}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace vantrel
