#pragma once
// Runs a test in a fresh temporary working directory and goes back after.
#include "platform/TemporaryDirectory.h"

#include <filesystem>
#include <system_error>

namespace vantrel {

class ScopedWorkDir {
public:
    ScopedWorkDir() : m_previous(std::filesystem::current_path()), m_directory("vantrel-test")
    {
        std::filesystem::current_path(m_directory.Path());
    }
    ~ScopedWorkDir()
    {
        std::error_code ignored;
        std::filesystem::current_path(m_previous, ignored);
    }
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;

    const std::filesystem::path& Path() const { return m_directory.Path(); }

private:
    std::filesystem::path m_previous;
    // Removed once the destructor has gone back to m_previous.
    TemporaryDirectory m_directory;
};

} // namespace vantrel
