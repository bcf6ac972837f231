/*
 * Builds a sysfs-like tree of real folders, files and links on disk, so that port discovery can be
 * run against known hardware. The constructor does all the work: USB devices first, then the ttys
 * that hang below them, then the by-id links. The object keeps only the root path, and the tree
 * stays until the owner of that folder removes it.
 */
#include "serial/FakeSysfs.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHub = "devices/pci0000:00/0000:00:14.0/usb1/1-1";

}  // namespace

FakeSysfs::FakeSysfs(const std::string& root) : m_root(root)
{
    fs::create_directories(ByIdDir());
    const std::string hub = kHub;
    AddUsbDevice(hub + "/1-1.2", "0403", "6001", "FTDI", "FT232R USB UART", "A1B2C3");
    AddUsbDevice(hub + "/1-1.3", "067b", "2303", "Prolific Technology Inc.", "USB-Serial Controller", "");
    AddUsbDevice(hub + "/1-1.4", "0403", "6001", "FTDI", "FT232R USB UART", "Z9Y8X7");
    AddUsbDevice(hub + "/1-1.5", "1546", "01a8", "Receivers Inc.", "GNSS receiver", "");
    AddTty("ttyUSB10", hub + "/1-1.4/1-1.4:1.0/ttyUSB10");
    AddTty("ttyUSB2", hub + "/1-1.3/1-1.3:1.0/ttyUSB2");
    AddTty("ttyUSB0", hub + "/1-1.2/1-1.2:1.0/ttyUSB0");
    // The device link of a CDC-ACM tty leads straight to the interface, without the extra tty
    // folder that the USB-serial ports have.
    AddTty("ttyACM0", hub + "/1-1.5/1-1.5:1.0");
    Write(hub + "/1-1.5/1-1.5:1.0/interface", "NMEA port");
    AddTty("ttyS0", "devices/pnp0/00:01");
    Write("sys/class/tty/ttyS0/type", "4");
    AddTty("ttyS1", "devices/platform/serial8250");
    Write("sys/class/tty/ttyS1/type", "0");
    AddByIdLink("usb-FTDI_FT232R_USB_UART_Z9Y8X7-if00-port0", "ttyUSB10");
    AddByIdLink("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0", "ttyUSB0");
}

void FakeSysfs::AddUsbDevice(const std::string& device, const std::string& vendor, const std::string& product,
                             const std::string& maker, const std::string& productName, const std::string& serial) const
{
    fs::create_directories(m_root + "/sys/" + device);
    Write(device + "/idVendor", vendor);
    Write(device + "/idProduct", product);
    Write(device + "/manufacturer", maker);
    Write(device + "/product", productName);
    // A device without a serial number has no such file at all, rather than an empty one.
    if (!serial.empty())
        Write(device + "/serial", serial);
}

void FakeSysfs::AddTty(const std::string& name, const std::string& devicePath) const
{
    const fs::path tty = fs::path(TtyRoot()) / name;
    fs::create_directories(tty);
    fs::create_directories(m_root + "/sys/" + devicePath);
    // The link is relative to sys/class/tty/NAME, so three steps up lead to sys.
    fs::create_directory_symlink("../../../" + devicePath, tty / "device");
    Write("sys/class/tty/" + name + "/dev", "188:0");
}

void FakeSysfs::AddByIdLink(const std::string& link, const std::string& name) const
{
    // Two steps up from dev/serial/by-id is dev. No node is made there, so the link dangles and
    // just its target name can be used.
    fs::create_symlink("../../" + name, fs::path(ByIdDir()) / link);
}

void FakeSysfs::Write(const std::string& path, const std::string& text) const
{
    // Paths may start at sys/ or below it: "devices/x" becomes ROOT/sys/devices/x.
    const fs::path full = path.rfind("sys/", 0) == 0 ? fs::path(m_root) / path : fs::path(m_root) / "sys" / path;
    std::ofstream(full) << text << '\n';
}
