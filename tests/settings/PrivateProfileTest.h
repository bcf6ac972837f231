#pragma once
// A Config.ini of its own for each PrivateProfile test, on every system.
#include "settings/PrivateProfile.h"
#include "settings/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline constexpr std::size_t kAll = std::string::npos;

class PrivateProfileTest : public ::testing::Test {
protected:
    PrivateProfile Profile() const { return PrivateProfile(m_dir / "Config.ini"); }
    void Put(const std::string& bytes) const { m_dir.Put("Config.ini", bytes); }
    std::string Contents() const { return m_dir.Get("Config.ini"); }
    bool Exists() const { return std::filesystem::exists(m_dir / "Config.ini"); }

    TempDir m_dir;
};
