// The station's paths are UTF-8 text; Windows names files in UTF-16.
#include "settings/CINITest.h"

#include <filesystem>
#include <string>

#include <windows.h>

namespace {

TEST_F(CINITest, AWorkingDirectoryBeyondTheCodePageGivesAUtf8Path)
{
    const std::filesystem::path directory = m_dir.Path() / L"Pr\u00FCfung-\u6D4B";
    std::filesystem::create_directory(directory);
    std::filesystem::current_path(directory);
    CINI ini;
    ASSERT_TRUE(ini.SetFile("Config.ini"));
    const std::string tail = "\\Pr\xC3\xBC" "fung-\xE6\xB5\x8B\\Config.ini";
    ASSERT_GE(ini.GetPath().size(), tail.size());
    EXPECT_EQ(ini.GetPath().substr(ini.GetPath().size() - tail.size()), tail);

    ASSERT_TRUE(ini.WriteInt("Setting", "Model", 2));
    EXPECT_NE(GetFileAttributesW((directory / L"Config.ini").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(ini.GetInt("Setting", "Model", 0), 2);
    std::filesystem::current_path(m_dir.Path()); // a working directory cannot be removed
}

} // namespace
