// The file's format and what every system does alike; what the systems do
// differently is tested in posix/ and win32/.
#include "settings/PrivateProfileTest.h"

#include <climits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

using vantrel::EntryNames;
using vantrel::PrivateProfile;

namespace {

struct ReadCase {
    const char* name;
    std::optional<std::string> file; // nullopt: no file at all
    const char* section;
    const char* key;
    std::string expected;
    std::size_t maxChars = kAll;
};

TEST_F(PrivateProfileTest, GetStringFindsTheValueOrGivesTheDefault)
{
    const std::string binary("\x00\x01\xff[\x00]=\x00\r\n\x7f\xfe=\n", 14);
    const std::vector<ReadCase> cases = {
        {"missing file gives the default", std::nullopt, "Setting", "JobID", "dflt"},
        {"missing section gives the default", "[Other]\r\nJobID=x\r\n", "Setting", "JobID", "dflt"},
        {"missing key gives the default", "[Setting]\r\nModel=1\r\n", "Setting", "JobID", "dflt"},
        {"value is trimmed of blanks", "[Setting]\r\nJobID = \t Periodic  \t\r\n", "Setting", "JobID", "Periodic"},
        {"CR LF and LF files read alike", "[Setting]\nJobID=a\nModel=2\n", "Setting", "Model", "2"},
        {"empty value is empty, not the default", "[Setting]\r\nJobID=\r\n", "Setting", "JobID", ""},
        {"value may hold '='", "[Setting]\r\nJobID=a=b\r\n", "Setting", "JobID", "a=b"},
        {"double quotes are removed", "[CONFIG]\r\nacPortName=\" COM3 \"\r\n", "CONFIG", "acPortName", " COM3 "},
        {"single quotes are removed", "[CONFIG]\r\nacPortName='COM3'\r\n", "CONFIG", "acPortName", "COM3"},
        {"unmatched quotes are kept", "[CONFIG]\r\nk=\"COM3'\r\n", "CONFIG", "k", "\"COM3'"},
        {"a lone quote is kept", "[CONFIG]\r\nk=\"\r\n", "CONFIG", "k", "\""},
        {"section and key match without case", "[setting]\r\nJOBID=x\r\n", "SETTING", "jobid", "x"},
        {"blanks around names do not matter", "  [ Setting ]\r\n  JobID  =x\r\n", "Setting", "JobID", "x"},
        {"text after the section bracket is ignored", "[Setting] ; main\r\nJobID=x\r\n", "Setting", "JobID", "x"},
        {"key of another section is not found", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n", "B", "k", "dflt"},
        {"key before any section is in no section", "k=1\r\n[A]\r\nj=2\r\n", "A", "k", "dflt"},
        {"comment lines are skipped", "[A]\r\n;k=1\r\n  #k=2\r\nk=3\r\n", "A", "k", "3"},
        {"first of duplicate keys wins", "[A]\r\nk=1\r\nK=2\r\n", "A", "k", "1"},
        {"first of duplicate sections wins", "[A]\r\nk=1\r\n[B]\r\n[a]\r\nk=2\r\nj=3\r\n", "A", "k", "1"},
        {"later duplicate section is not searched", "[A]\r\nk=1\r\n[a]\r\nj=3\r\n", "A", "j", "dflt"},
        {"lines without '=' or ']' are skipped", "[A\r\n[A]\r\nnothing\r\n=v\r\nk=1\r\n", "A", "k", "1"},
        {"binary bytes and NULs are skipped", binary + "[A]\r\n" + binary + "k=1\r\n", "A", "k", "1"},
        {"CR-only file is one line", "[A]\rk=1\r", "A", "k", "dflt"},
        {"unterminated last line is read", "[A]\r\nk=1", "A", "k", "1"},
        {"value is cut to the limit", "[A]\r\nk=" + std::string(300, 'x') + "\r\n", "A", "k", std::string(254, 'x'),
         254},
        {"default is cut to the limit", "[A]\r\n", "A", "k", "df", 2},
        // Just under the size of a settings file that is read at all.
        {"very long line without line end", "[A]\r\nk=" + std::string(PrivateProfile::kMaxBytes - 7, 'y'), "A", "k",
         std::string(5, 'y'), 5},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir / "Config.ini");
        if (c.file) {
            Put(*c.file);
        }
        EXPECT_EQ(Profile().GetString(c.section, c.key, "dflt", c.maxChars), c.expected);
    }
}

TEST_F(PrivateProfileTest, GetIntReadsLeadingDecimalDigitsLikeAtoi)
{
    struct Case {
        const char* name;
        const char* line; // nullptr: key missing
        int expected;
    };
    const std::vector<Case> cases = {
        {"missing key gives the default", nullptr, 45},
        {"plain number", "k=115200", 115200},
        {"negative number", "k= -1 ", -1},
        {"plus sign", "k=+12", 12},
        {"trailing text is ignored", "k=12abc", 12},
        {"text without digits is 0", "k=abc", 0},
        {"a sign alone is 0", "k=-", 0},
        {"blank after the sign is 0", "k=- 5", 0},
        {"empty value gives the default", "k=", 45},
        {"quoted number", "k=\"7\"", 7},
        {"too large saturates", "k=99999999999", INT_MAX},
        {"too small saturates", "k=-99999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(std::string("[Setting]\r\n") + (c.line ? c.line : "j=1") + "\r\n");
        EXPECT_EQ(Profile().GetInt("Setting", "k", 45), c.expected);
    }
}

TEST_F(PrivateProfileTest, GetIntOfMissingFileGivesTheDefault)
{
    EXPECT_EQ(Profile().GetInt("Setting", "FixTimeout", 45), 45);
}

struct WriteCase {
    const char* name;
    std::optional<std::string> before; // nullopt: no file yet
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

TEST_F(PrivateProfileTest, WriteStringChangesOnlyItsOwnLine)
{
    const std::string twoSections = "; station\r\n[A]\r\nx=1\r\n\r\n# about B\r\n[B]\r\ny=2\r\n";
    const std::vector<WriteCase> cases = {
        {"new file is created with CR LF", std::nullopt, "Setting", "FixTimeout", "45",
         "[Setting]\r\nFixTimeout=45\r\n"},
        {"empty file gets the section", "", "Setting", "FixTimeout", "45", "[Setting]\r\nFixTimeout=45\r\n"},
        {"key is rewritten in place in a CR LF file", twoSections, "A", "x", "9",
         "; station\r\n[A]\r\nx=9\r\n\r\n# about B\r\n[B]\r\ny=2\r\n"},
        {"key is rewritten in place in a LF file", "[A]\nx=1\ny=2\n", "A", "x", "10", "[A]\nx=10\ny=2\n"},
        {"rewrite keeps the key's spelling and layout", "[Setting]\r\n  FixTimeOut = 45  \r\n", "SETTING",
         "fixtimeout", "60", "[Setting]\r\n  FixTimeOut = 60\r\n"},
        {"rewrite of an empty value", "[A]\r\nx=\r\ny=2\r\n", "A", "x", "5", "[A]\r\nx=5\r\ny=2\r\n"},
        {"new key follows the section's last key, not the file end", twoSections, "A", "z", "3",
         "; station\r\n[A]\r\nx=1\r\nz=3\r\n\r\n# about B\r\n[B]\r\ny=2\r\n"},
        {"new key of the last section goes at the end", twoSections, "b", "z", "3", twoSections + "z=3\r\n"},
        {"new key of an empty section follows its header", "[A]\n\n[B]\ny=2\n", "A", "z", "3",
         "[A]\nz=3\n\n[B]\ny=2\n"},
        {"new key after an unterminated last line", "[A]\r\nx=1", "A", "z", "3", "[A]\r\nx=1\r\nz=3\r\n"},
        {"new section is appended after a blank line", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"new section after a blank last line", "[A]\nx=1\n\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"new section after an unterminated last line", "[A]\r\nx=1", "B", "y", "2",
         "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"first of duplicate keys is rewritten", "[A]\r\nx=1\r\nx=2\r\n", "A", "x", "3", "[A]\r\nx=3\r\nx=2\r\n"},
        {"first of duplicate sections gets the new key", "[A]\r\nx=1\r\n[A]\r\ny=2\r\n", "A", "y", "3",
         "[A]\r\nx=1\r\ny=3\r\n[A]\r\ny=2\r\n"},
        {"commented-out key is not rewritten", "[A]\r\n;x=1\r\n", "A", "x", "2", "[A]\r\nx=2\r\n;x=1\r\n"},
        {"value is written unchanged, quotes and all", "[CONFIG]\nacPortName=\"COM1\"\n", "CONFIG", "acPortName",
         "\"COM3\"", "[CONFIG]\nacPortName=\"COM3\"\n"},
        {"names are written trimmed", std::nullopt, " Setting ", " Model ", "1", "[Setting]\r\nModel=1\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_dir / "Config.ini");
        if (c.before) {
            Put(*c.before);
        }
        EXPECT_TRUE(Profile().WriteString(c.section, c.key, c.value));
        EXPECT_EQ(Contents(), c.after);
        EXPECT_EQ(EntryNames(m_dir.Path()), "Config.ini ") << "no temporary file is left over";
    }
}

// A file saved by an editor that starts it with a UTF-8 byte order mark:
// its first section is found, no second one is added, and the mark stays.
TEST_F(PrivateProfileTest, AByteOrderMarkIsNoPartOfTheFirstLineAndIsKept)
{
    const std::string bom = "\xEF\xBB\xBF";
    Put(bom + "[Setting]\r\nModel=3\r\n");
    EXPECT_EQ(Profile().GetInt("Setting", "Model", 0), 3);
    EXPECT_TRUE(Profile().WriteString("Setting", "Model", "1"));
    EXPECT_TRUE(Profile().WriteString("Setting", "DCOM1", "2"));
    EXPECT_EQ(Contents(), bom + "[Setting]\r\nModel=1\r\nDCOM1=2\r\n");
}

// Entries give every line a read could use, and the lines it could not,
// with their numbers: a byte order mark is no line, comments and blank
// lines are left out, values read as GetString reads them.
TEST_F(PrivateProfileTest, EntriesListEveryUsefulLineWithItsNumber)
{
    using Kind = PrivateProfile::Entry::Kind;
    EXPECT_EQ(Profile().Entries(), std::nullopt);
    Put("\xEF\xBB\xBFk=0\r\n; note\r\n[ Plan ] ; main\r\n\r\n Name = \" RX10 \"\r\nHigh 45\r\n#x=1\r\n[Limit.A\r\n"
        "[Limit.A]\r\nHigh=45 ; s\r\nName=again");
    const std::vector<PrivateProfile::Entry> expected = {
        {Kind::Key, 1, "", "k", "0"},
        {Kind::Section, 3, "Plan", "", ""},
        {Kind::Key, 5, "Plan", "Name", " RX10 "},
        {Kind::Other, 6, "Plan", "", ""},
        {Kind::Other, 8, "Plan", "", ""},
        {Kind::Section, 9, "Limit.A", "", ""},
        {Kind::Key, 10, "Limit.A", "High", "45 ; s"},
        {Kind::Key, 11, "Limit.A", "Name", "again"},
    };
    EXPECT_EQ(Profile().Entries(), expected);
}

// Many keys in one write, in order; a key that cannot be stored leaves
// every key unwritten.
TEST_F(PrivateProfileTest, WriteStringsSetsAllKeysOrNone)
{
    Put("[Setting]\nModel=0\n");
    const std::vector<std::pair<std::string, std::string>> values = {{"Model", "3"}, {"DCOM1", "1"}, {"Rftype", "2"}};
    EXPECT_TRUE(Profile().WriteStrings("Setting", values));
    EXPECT_EQ(Contents(), "[Setting]\nModel=3\nDCOM1=1\nRftype=2\n");

    const std::vector<std::pair<std::string, std::string>> broken = {{"Model", "4"}, {"DCOM2", "1\n[Evil]"}};
    EXPECT_FALSE(Profile().WriteStrings("Setting", broken));
    EXPECT_EQ(Contents(), "[Setting]\nModel=3\nDCOM1=1\nRftype=2\n");
}

// A settings file a megabyte long is something else saved under its name:
// neither read nor rewritten, and the reason is told.
TEST_F(PrivateProfileTest, AFileLargerThanASettingsFileIsNeitherReadNorRewritten)
{
    const std::string big = "[Setting]\nModel=3\n" + std::string(PrivateProfile::kMaxBytes, '#');
    Put(big);
    EXPECT_EQ(Profile().GetInt("Setting", "Model", 0), 0);
    EXPECT_FALSE(Profile().WriteString("Setting", "Model", "1"));
    EXPECT_EQ(Contents(), big);
    EXPECT_EQ(Profile().Problem(), "larger than 1024 KiB");

    Put("[Setting]\nModel=3\n");
    EXPECT_EQ(Profile().Problem(), "");
    EXPECT_EQ(Profile().GetInt("Setting", "Model", 0), 3);
}

TEST_F(PrivateProfileTest, WriteRefusesWhatOneLineCannotHold)
{
    struct Case {
        const char* name;
        std::string section;
        std::string key;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"line break in the value would add a section", "A", "k", "1\r\n[Evil]\r\nk=2"},
        {"LF in the key", "A", "k\nj", "1"},
        {"NUL in the value", "A", "k", std::string("1\0 2", 4)},
        {"CR in the section", "A\rB", "k", "1"},
        {"']' in the section", "A]B", "k", "1"},
        {"empty key", "A", "  ", "1"},
        {"'=' in the key", "A", "k=j", "1"},
        {"key that reads as a comment", "A", ";k", "1"},
        {"key that reads as a section", "A", "[k]", "1"},
    };
    const std::string before = "[A]\r\nk=0\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(before);
        EXPECT_FALSE(Profile().WriteString(c.section, c.key, c.value));
        EXPECT_EQ(Contents(), before);
    }
}

// Random garbage with the characters that matter to the format: whatever
// the file holds, a write must read back and may change only one line.
TEST_F(PrivateProfileTest, WriteIntoGarbageReadsBackAndKeepsOtherLines)
{
    const char characters[] = "[]=;#\"' \t\r\n\r\nabAB\xff\0";
    const std::string alphabet(characters, sizeof characters - 1);
    const std::vector<std::string> names = {"a", "B", "ab", "A B"};
    std::mt19937 random(20240611);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string garbage(random() % 200, ' ');
        for (char& c : garbage) {
            c = alphabet[random() % alphabet.size()];
        }
        Put(garbage);
        const std::string section = names[random() % names.size()];
        const std::string key = names[random() % names.size()];
        const std::string value = "v" + std::to_string(round);
        ASSERT_TRUE(Profile().WriteString(section, key, value));
        EXPECT_EQ(Profile().GetString(section, key, "dflt", kAll), value);

        const std::string after = Contents();
        const std::size_t common = std::min(garbage.size(), after.size());
        std::size_t prefix = 0;
        while (prefix < common && garbage[prefix] == after[prefix]) {
            ++prefix;
        }
        std::size_t suffix = 0;
        while (suffix < common - prefix && garbage[garbage.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
            ++suffix;
        }
        const std::string removed = garbage.substr(prefix, garbage.size() - prefix - suffix);
        EXPECT_EQ(removed.find('\n'), std::string::npos) << "only one value may be replaced";
    }
}

TEST_F(PrivateProfileTest, WriteToWhatIsNotAFileFails)
{
    struct Case {
        const char* name;
        std::filesystem::path file;
    };
    std::filesystem::create_directory(m_dir / "dir.ini");
    const std::vector<Case> cases = {
        {"a directory", m_dir / "dir.ini"},
        {"a path ending in a separator", m_dir.Path().string() + "/"},
        {"a file in a missing directory", m_dir / "Bat" / "gpsconfig50.xml"},
        {"an empty path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PrivateProfile(c.file).WriteString("A", "x", "1"));
        EXPECT_EQ(PrivateProfile(c.file).GetString("A", "x", "dflt", kAll), "dflt");
    }
    EXPECT_EQ(PrivateProfile(m_dir / "dir.ini").Problem(), "not a regular file");
    EXPECT_EQ(EntryNames(m_dir.Path()), "dir.ini ");
}

// The worker thread writes the runner's file while the window's thread may
// read: a reader must see the old or the new file, never a torn one.
TEST_F(PrivateProfileTest, ReadersNeverSeeAHalfWrittenFile)
{
    const std::size_t length = 200000;
    const std::string xs(length, 'x');
    const std::string ys(length, 'y');
    ASSERT_TRUE(Profile().WriteString("A", "k", xs));
    std::thread writer([&] {
        for (int i = 0; i < 50; ++i) {
            EXPECT_TRUE(Profile().WriteString("A", "k", i % 2 == 0 ? ys : xs));
        }
    });
    std::size_t torn = 0;
    for (int i = 0; i < 200; ++i) {
        const std::string value = Profile().GetString("A", "k", "dflt", kAll);
        torn += value == xs || value == ys ? 0 : 1;
    }
    writer.join();
    EXPECT_EQ(torn, 0u);
}

} // namespace
