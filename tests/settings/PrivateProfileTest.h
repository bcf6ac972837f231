#pragma once
// A Config.ini of its own for each PrivateProfile test, on every system.
#include "settings/PrivateProfile.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline constexpr std::size_t kAll = std::string::npos;

class PrivateProfileTest : public ::testing::Test {
protected:
    vantrel::PrivateProfile Profile() const { return vantrel::PrivateProfile(m_dir / "Config.ini"); }
    void Put(const std::string& bytes) const { vantrel::WriteFileBytes(m_dir / "Config.ini", bytes); }
    std::string Contents() const { return vantrel::ReadFileBytes(m_dir / "Config.ini"); }
    bool Exists() const { return std::filesystem::exists(m_dir / "Config.ini"); }

    vantrel::TemporaryDirectory m_dir{"vantrel-settings"};
};
