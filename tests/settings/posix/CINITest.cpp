// Linux lets a process remove its own working directory; Windows does not.
#include "settings/CINITest.h"

#include <filesystem>

namespace {

TEST_F(CINITest, SetFileInARemovedWorkingDirectoryGivesNoPath)
{
    std::filesystem::create_directory(m_dir / "gone");
    std::filesystem::current_path(m_dir / "gone");
    std::filesystem::remove(m_dir / "gone");
    CINI ini;
    EXPECT_FALSE(ini.SetFile("Config.ini"));
    EXPECT_EQ(ini.GetPath(), "");
    EXPECT_EQ(ini.GetInt("Setting", "FixTimeout", 45), 45);
    EXPECT_FALSE(ini.WriteInt("Setting", "FixTimeout", 60));
}

} // namespace
