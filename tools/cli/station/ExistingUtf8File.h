#pragma once
// CLI11's ExistingFile check for a name in UTF-8, as the options are:
// CLI11 reads the name in the system's narrow encoding, which on Windows is
// an ANSI code page that cannot hold every folder name.
#include "platform/Utf8Path.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <string>
#include <system_error>

namespace vantrel {

class ExistingUtf8File : public CLI::Validator {
public:
    ExistingUtf8File() : CLI::Validator("FILE")
    {
        func_ = [](const std::string& name) -> std::string {
            std::error_code unknown;
            const std::filesystem::file_status status = std::filesystem::status(Utf8Path(name), unknown);
            if (!std::filesystem::exists(status))
                return "File does not exist: " + name;
            if (std::filesystem::is_directory(status))
                return "File is actually a directory: " + name;
            return std::string();
        };
    }
};

} // namespace vantrel
