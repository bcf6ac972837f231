// What Windows does its own way: a read-only attribute, devices by their
// reserved names.
#include "settings/PrivateProfileTest.h"

#include <string>

#include <windows.h>

using vantrel::EntryNames;
using vantrel::PrivateProfile;

namespace {

// Windows lets a read-only file be replaced by a move in a writable
// directory; the write must refuse it instead.
TEST_F(PrivateProfileTest, AReadOnlyFileIsReadButNotReplaced)
{
    const std::string before = "[Setting]\r\nModel=3\r\n";
    Put(before);
    const std::wstring name = (m_dir / "Config.ini").wstring();
    ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(Profile().GetInt("Setting", "Model", 0), 3);
    EXPECT_FALSE(Profile().WriteString("Setting", "Model", "1"));
    EXPECT_EQ(GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Contents(), before);
    EXPECT_EQ(EntryNames(m_dir.Path()), "Config.ini ");
}

TEST_F(PrivateProfileTest, ADeviceNameIsNotASettingsFile)
{
    const PrivateProfile profile("NUL");
    EXPECT_EQ(profile.GetString("A", "x", "dflt", kAll), "dflt");
    EXPECT_EQ(profile.Problem(), "not a regular file");
    EXPECT_FALSE(profile.WriteString("A", "x", "1"));
}

} // namespace
