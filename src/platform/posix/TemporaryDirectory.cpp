#include "platform/TemporaryDirectory.h"

#include <stdexcept>

#include <stdlib.h>

namespace vantrel {

std::filesystem::path TemporaryDirectory::Make(const std::filesystem::path& base, const std::string& prefix)
{
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary directory under " + base.string());
    return pattern;
}

} // namespace vantrel
