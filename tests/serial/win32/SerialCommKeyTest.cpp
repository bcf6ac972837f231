// Port discovery on Windows: the registry's table of serial devices, read in
// its order and sorted into the station's three lists.
#include "serial/PortClassifier.h"
#include "serial/win32/SerialCommKey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>
#include <windows.h>

using vantrel::DeviceEntry;
using vantrel::PortClassifier;
using vantrel::PortLists;
using vantrel::SerialCommKey;

namespace {

using Ports = std::vector<std::string>;

// A key of the test's own under HKEY_LOCAL_MACHINE, holding values as the
// table does; removed with the object.
class TestKey {
public:
    explicit TestKey(std::string subKey = "SOFTWARE\\VantrelTests\\SERIALCOMM") : m_subKey(std::move(subKey))
    {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_subKey.c_str());
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &m_key, nullptr),
                  ERROR_SUCCESS);
    }
    ~TestKey()
    {
        RegCloseKey(m_key);
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_subKey.c_str());
    }
    TestKey(const TestKey&) = delete;
    TestKey& operator=(const TestKey&) = delete;

    void Set(const std::string& name, const std::string& data, DWORD type = REG_SZ, bool withNul = true)
    {
        ASSERT_EQ(RegSetValueExA(m_key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>(data.size() + (withNul ? 1 : 0))),
                  ERROR_SUCCESS);
    }
    const std::string& SubKey() const { return m_subKey; }

private:
    std::string m_subKey;
    HKEY m_key = nullptr;
};

// Value names are made in the order of their names without case: Windows
// enumerates values as they were made, wine by name, and the lists follow
// either. (Names without case also make \Device\COM0COM10 the same value as
// \Device\com0com10.)
TEST(SerialCommKey, ListsFollowTheDeviceNamesInTheRegistrysOrder)
{
    TestKey key;
    key.Set("\\Device\\com0com10", "COM5");
    key.Set("\\Device\\COM0COM11", "COM8"); // the mark is case-sensitive: a COM port
    key.Set("\\Device\\com0com20", "COM6");
    key.Set("\\Device\\com0com30", "COM30");
    key.Set("\\Device\\com0com5", "COM9");
    key.Set("\\Device\\Serial0", "COM1");
    key.Set("\\Device\\VCP0", "COM7");
    const std::vector<DeviceEntry> entries = SerialCommKey::Read(key.SubKey());
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0], (DeviceEntry{"\\Device\\com0com10", "COM5"}));

    const PortLists lists = PortClassifier::Classify(entries);
    EXPECT_EQ(lists.com, (Ports{"COM8", "COM1", "COM7"}));
    EXPECT_EQ(lists.virtualGps, (Ports{"COM6", "COM30", "COM9"}));
    EXPECT_EQ(lists.virtualPair, (Ports{"COM5", "COM30", "COM9"}));
}

TEST(SerialCommKey, DataIsTextWhateverItsTypeAndATooLongValueEndsTheReading)
{
    TestKey key;
    key.Set("\\Device\\Serial0", "COM1", REG_EXPAND_SZ);
    key.Set("\\Device\\Serial1", "COM2", REG_BINARY, false);
    key.Set("\\Device\\Serial2", std::string(300, 'x'));
    key.Set("\\Device\\Serial3", "COM4");
    EXPECT_EQ(PortClassifier::Classify(SerialCommKey::Read(key.SubKey())).com, (Ports{"COM1", "COM2"}));

    TestKey longName("SOFTWARE\\VantrelTests\\LongName");
    longName.Set("\\Device\\Serial0", "COM1");
    longName.Set("\\Device\\Serial1" + std::string(250, 'n'), "COM2");
    longName.Set("\\Device\\Serial3", "COM4");
    EXPECT_EQ(PortClassifier::Classify(SerialCommKey::Read(longName.SubKey())).com, Ports{"COM1"});
}

TEST(SerialCommKey, OnlyTheFirst256ValuesAreReadAndAMissingKeyGivesNone)
{
    TestKey key;
    for (int i = 0; i < 300; ++i) {
        const std::string number = std::to_string(i);
        key.Set("\\Device\\Serial" + std::string(3 - number.size(), '0') + number, "COM" + std::to_string(i + 1));
    }
    const std::vector<DeviceEntry> entries = SerialCommKey::Read(key.SubKey());
    ASSERT_EQ(entries.size(), SerialCommKey::kMaxValues);
    EXPECT_EQ(entries.back().port, "COM256");
    EXPECT_TRUE(SerialCommKey::Read("SOFTWARE\\VantrelTests\\Missing").empty());
}

// The system's own table takes a null-modem pair's values as com0com's
// installer writes them.
TEST(SerialCommKey, TheSystemsTableIsReadByDefault)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, SerialCommKey::kSubKey, 0, nullptr, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string port = "COM57";
    ASSERT_EQ(RegSetValueExA(key, "\\Device\\com0com157", 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                             static_cast<DWORD>(port.size() + 1)),
              ERROR_SUCCESS);
    const PortLists lists = PortClassifier::Classify(SerialCommKey::Read());
    RegDeleteValueA(key, "\\Device\\com0com157");
    RegCloseKey(key);
    EXPECT_EQ(std::count(lists.virtualGps.begin(), lists.virtualGps.end(), port), 1);
    EXPECT_EQ(std::count(lists.virtualPair.begin(), lists.virtualPair.end(), port), 1);
}

} // namespace
