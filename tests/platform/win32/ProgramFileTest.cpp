// The runners on Windows get their files with backslashes, as their own
// command lines name them, and programs with their extension.
#include "platform/ProgramFile.h"

#include <gtest/gtest.h>

using vantrel::ProgramFile;

TEST(ProgramFile, NamesTheRunnersFilesAsWindowsWritesThem)
{
    EXPECT_EQ(ProgramFile::Name("Bat/gps50"), "Bat\\gps50.exe");
    EXPECT_EQ(ProgramFile::Path("Bat/gpsconfig51.xml"), "Bat\\gpsconfig51.xml");
    EXPECT_EQ(ProgramFile::Path("Config.ini"), "Config.ini");
}
