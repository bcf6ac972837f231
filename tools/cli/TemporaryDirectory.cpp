#include "TemporaryDirectory.h"

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) : m_path(Make(prefix)) {}

TemporaryDirectory::~TemporaryDirectory()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}
