#include "TemporaryDirectory.h"

#include <stdexcept>

#include <stdlib.h>

std::filesystem::path TemporaryDirectory::Make(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary working directory");
    return pattern;
}
