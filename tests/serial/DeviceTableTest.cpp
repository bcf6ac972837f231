// Port discovery: the three lists from tables of real ports (a fixture directory standing in
// for /sys/class/tty) and device-map files.

#include "serial/posix/DeviceTable.h"
#include "serial/FakeSysfs.h"
#include "serial/NaturalOrder.h"
#include "platform/TemporaryDirectory.h"
#include "support/FileContents.h"

#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>
#include <string>
#include <vector>

using vantrel::DeviceEntry;
using vantrel::DeviceTable;
using vantrel::NaturalOrder;
using vantrel::PortDescription;
using vantrel::TemporaryDirectory;
using vantrel::WriteFileLines;

namespace {

using Ports = std::vector<std::string>;

// Fixture: ttyS0 (a UART answered), ttyS1 (no UART), ttyUSB0, ttyACM0, and the virtual
// terminals tty0, console and ptmx, which have no device behind them.
const std::string kTtyFixture = VANTREL_SOURCE_DIR "/tests/serial/fixtures/tty";
// No such folder exists, so these cases see no real ports and depend on the map alone.
const std::string kNoTtys = "/nonexistent/sys/class/tty";

TEST(DeviceTable, ListsFollowTheDeviceNames)
{
    struct Case {
        const char* name;
        std::string ttyRoot;
        std::optional<std::vector<std::string>> map;  // nullopt: no map file
        Ports com;
        Ports gps;
        Ports pair;
    };
    // The number after com0com decides the list: 10 to 19 is PAIR, 20 to 29 is GPS, and any other
    // number is in both. In "range edges", 9 and 30 therefore appear twice and 10, 19, 20 and 29
    // once. com0com1x5 reads as 1 and goes to both lists; com0com25b reads as 25 and goes to GPS.
    // Any name without the mark is a COM port.
    const Case cases[] = {
        {"null-modem pair numbers split GPS from PAIR", kNoTtys,
         {{"\\Device\\Serial0=COM1", "\\Device\\com0com10=COM5", "\\Device\\com0com20=COM6"}},
         {"COM1"}, {"COM6"}, {"COM5"}},
        {"numbers below 10 and from 30 are in both virtual lists", kNoTtys,
         {{"\\Device\\com0com30=COM30", "\\Device\\com0com5=COM5"}},
         {}, {"COM30", "COM5"}, {"COM30", "COM5"}},
        {"range edges", kNoTtys,
         {{"\\Device\\com0com9=A", "\\Device\\com0com10=B", "\\Device\\com0com19=C",
           "\\Device\\com0com20=D", "\\Device\\com0com29=E", "\\Device\\com0com30=F"}},
         {}, {"A", "D", "E", "F"}, {"A", "B", "C", "F"}},
        {"a number read like atoi: none is 0, digits end at the first other character", kNoTtys,
         {{"\\Device\\com0comX=A", "\\Device\\com0com1x5=B", "\\Device\\com0com25b=C"}},
         {}, {"A", "B", "C"}, {"A", "B"}},
        {"a USB adapter is a COM port only", kNoTtys,
         {{"\\Device\\VCP0=COM7"}}, {"COM7"}, {}, {}},
        {"the null-modem mark is case-sensitive", kNoTtys,
         {{"\\Device\\COM0COM10=COM8"}}, {"COM8"}, {}, {}},
        {"duplicates are kept in table order", kNoTtys,
         {{"\\Device\\VCP0=COM7", "\\Device\\Serial0=COM1", "\\Device\\VCP0=COM7"}},
         {"COM7", "COM1", "COM7"}, {}, {}},
        {"no table at all gives empty lists", kNoTtys, std::nullopt, {}, {}, {}},
        {"comments, blank lines and lines without '=' are skipped; CR LF ends are read", kNoTtys,
         {{"# written by vantrel-sim", "", "  ", "no equals sign", "=COM9",
           "\\Device\\com0com21=/dev/pts/7\r", "  \\Device\\Serial1=ttyS1  "}},
         {"ttyS1"}, {"/dev/pts/7"}, {}},
        {"a port name keeps any further '='", kNoTtys,
         {{"\\Device\\VCP1=/tmp/a=b"}}, {"/tmp/a=b"}, {}, {}},
        {"real ports in name order, ttys without a UART or device left out", kTtyFixture, std::nullopt,
         {"ttyACM0", "ttyS0", "ttyUSB0"}, {}, {}},
        {"real ports come before the device map", kTtyFixture,
         {{"\\Device\\com0com10=/tmp/a", "\\Device\\com0com20=/tmp/b", "\\Device\\Serial0=ttyS9"}},
         {"ttyACM0", "ttyS0", "ttyUSB0", "ttyS9"}, {"/tmp/b"}, {"/tmp/a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TemporaryDirectory dir{"vantrel-test"};
        // The "missing" path lies in a fresh folder, so nothing can be there by chance.
        const std::string mapPath = c.map ? WriteFileLines(dir / "devicemap", *c.map) : (dir / "missing").string();
        const DeviceTable table(c.ttyRoot, mapPath);
        EXPECT_EQ(table.ComPorts(), c.com);
        EXPECT_EQ(table.VirtualGpsPorts(), c.gps);
        EXPECT_EQ(table.VirtualPairPorts(), c.pair);
    }
}

TEST(DeviceTable, RealPortsAreNamedAfterTheirDevice)
{
    // A real port gets its /dev path as device name, which does not contain the null-modem mark,
    // so it is listed as a COM port.
    const DeviceTable table(kTtyFixture, "/nonexistent/devicemap");
    const std::vector<DeviceEntry> expected{
        {"/dev/ttyACM0", "ttyACM0"}, {"/dev/ttyS0", "ttyS0"}, {"/dev/ttyUSB0", "ttyUSB0"}};
    EXPECT_EQ(table.Entries(), expected);
}

TEST(DeviceTable, OnlyTheFirst256EntriesAreExamined)
{
    // 255 ordinary ports, then 45 null-modem ports of which only the first is the 256th entry.
    std::vector<std::string> lines;
    for (int i = 0; i < 255; ++i)
        lines.push_back("\\Device\\Serial" + std::to_string(i) + "=S" + std::to_string(i));
    // Number 5 is below 10, so an entry that is examined shows up in both virtual lists.
    for (int i = 255; i < 300; ++i)
        lines.push_back("\\Device\\com0com5=V" + std::to_string(i));
    const TemporaryDirectory dir{"vantrel-test"};
    const std::string mapPath = WriteFileLines(dir / "devicemap", lines);

    // S0 to S254 fill 255 places and V255 takes the last one; V256 to V299 are not looked at.
    const DeviceTable mapOnly(kNoTtys, mapPath);
    EXPECT_EQ(mapOnly.Entries().size(), 256u);
    EXPECT_EQ(mapOnly.ComPorts().size(), 255u);
    EXPECT_EQ(mapOnly.ComPorts().back(), "S254");
    EXPECT_EQ(mapOnly.VirtualGpsPorts(), Ports{"V255"});
    EXPECT_EQ(mapOnly.VirtualPairPorts(), Ports{"V255"});

    // Real ports count towards the same limit.
    const DeviceTable withTtys(kTtyFixture, mapPath);
    // Three real ports leave room for 253 map lines, S0 to S252, so the null-modem entries are
    // never reached.
    EXPECT_EQ(withTtys.ComPorts().size(), 256u);
    EXPECT_EQ(withTtys.ComPorts().back(), "S252");
    EXPECT_TRUE(withTtys.VirtualGpsPorts().empty());
}

TEST(DeviceTable, NamesCountAsPeopleCount)
{
    const NaturalOrder before;
    struct Case {
        const char* a;
        const char* b;
    };
    // Digits compare by value, so tty01 comes before tty2; at equal value the one with fewer
    // leading zeros is first, tty1 before tty01. The long numbers do not fit in 64 bits, so they
    // cannot be compared by converting them to an integer.
    const Case ordered[] = {
        {"ttyUSB2", "ttyUSB10"},  {"ttyS9", "ttyS10"},     {"ttyACM0", "ttyS0"},   {"ttyUSB", "ttyUSB0"},
        {"tty1a", "tty1b"},       {"tty01", "tty2"},       {"tty1", "tty01"},      {"a99999999999999999999", "a100000000000000000000"},
        {"ttyS", "ttyS0x"},       {"COM2", "COM10"},
    };
    for (const Case& c : ordered) {
        SCOPED_TRACE(std::string(c.a) + " < " + c.b);
        EXPECT_TRUE(before(c.a, c.b));
        // Sorting needs a strict order: if a comes before b, b must not come before a, and a name
        // must not come before itself.
        EXPECT_FALSE(before(c.b, c.a));
    }
    EXPECT_FALSE(before("ttyUSB3", "ttyUSB3"));
}

// Two adapters of one kind differ in serial number, place on the bus and by-id name.
TEST(DeviceTable, RealPortsAreDescribedFromSysfs)
{
    const TemporaryDirectory dir{"vantrel-test"};
    const FakeSysfs sys(dir.Path());
    const DeviceTable table(sys.TtyRoot(), (dir / "missing").string(), sys.ByIdDir());
    // ttyUSB2 stands before ttyUSB10 although the tree was made in another order, and ttyS1 is
    // left out because its type is 0.
    EXPECT_EQ(table.ComPorts(), (Ports{"ttyACM0", "ttyS0", "ttyUSB0", "ttyUSB2", "ttyUSB10"}));

    const PortDescription usb0 = table.Describe("ttyUSB0");
    // This interface has no text of its own, so the description is just the product name.
    EXPECT_EQ(usb0.description, "FT232R USB UART");
    EXPECT_EQ(usb0.VidPid(), "0403:6001");
    EXPECT_EQ(usb0.manufacturer, "FTDI");
    EXPECT_EQ(usb0.product, "FT232R USB UART");
    EXPECT_EQ(usb0.serialNumber, "A1B2C3");
    // The location is the name of the interface folder above the tty, which tells apart two
    // adapters of the same model.
    EXPECT_EQ(usb0.location, "1-1.2:1.0");
    EXPECT_EQ(usb0.byId, sys.ByIdDir() + "/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");

    const PortDescription usb10 = table.Describe("ttyUSB10");
    EXPECT_EQ(usb10.serialNumber, "Z9Y8X7");
    EXPECT_EQ(usb10.location, "1-1.4:1.0");
    EXPECT_EQ(usb10.byId, sys.ByIdDir() + "/usb-FTDI_FT232R_USB_UART_Z9Y8X7-if00-port0");

    // This adapter has neither a serial file nor a by-id link; both fields stay empty and the ids
    // are still read.
    const PortDescription usb2 = table.Describe("ttyUSB2");
    EXPECT_EQ(usb2.VidPid(), "067b:2303");
    EXPECT_EQ(usb2.serialNumber, "");
    EXPECT_EQ(usb2.byId, "");

    const PortDescription acm = table.Describe("ttyACM0");
    // The receiver's interface has a text, which is joined to the product name with " - ".
    EXPECT_EQ(acm.description, "GNSS receiver - NMEA port");
    EXPECT_EQ(acm.location, "1-1.5:1.0");

    EXPECT_TRUE(table.Describe("ttyS0").IsEmpty()) << "an on-board UART has nothing more to tell";
    EXPECT_TRUE(table.Describe("ttyS1").IsEmpty());
    // A name that is not below the tty root gives an empty description, not an error.
    EXPECT_TRUE(table.Describe("/dev/pts/3").IsEmpty());
    // The parts are joined by two blanks, with the by-id path last.
    EXPECT_EQ(usb0.Summary(), "FT232R USB UART  by FTDI  USB VID:PID=0403:6001  SER=A1B2C3  LOCATION=1-1.2:1.0  " + usb0.byId);
}

TEST(DeviceTable, AnUntrustedMapIsReportedWithTheRealPorts)
{
    const TemporaryDirectory dir{"vantrel-test"};
    // A FIFO is a map that must be refused, and it would hang the test if it were opened in the
    // ordinary way.
    const std::string fifo = (dir / "devicemap").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const DeviceTable::Lists lists = DeviceTable(kTtyFixture, fifo).ReadLists();
    // The refused map costs only its own entries: the real ports are still listed, and the reason
    // comes in the same result.
    EXPECT_EQ(lists.com, (Ports{"ttyACM0", "ttyS0", "ttyUSB0"}));
    EXPECT_NE(lists.mapError.find("not a regular file"), std::string::npos) << lists.mapError;
}

}  // namespace
