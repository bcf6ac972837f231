#pragma once
#include "settings/CINI.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <filesystem>

// Every test runs in a directory of its own as the working directory, as
// the station does with Config.ini; the previous one is restored after.
class CINITest : public ::testing::Test {
protected:
    CINITest() : m_previous(std::filesystem::current_path()) { std::filesystem::current_path(m_dir.Path()); }
    ~CINITest() override { std::filesystem::current_path(m_previous); }

    CINI ConfigIni()
    {
        CINI ini;
        EXPECT_TRUE(ini.SetFile("Config.ini"));
        return ini;
    }

    std::filesystem::path m_previous;
    vantrel::TemporaryDirectory m_dir{"vantrel-settings"};
};
