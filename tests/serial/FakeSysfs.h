#pragma once

#include <string>

// A small tree in a temporary folder shaped like sysfs and /dev/serial/by-id, with the
// links the kernel makes: class/tty/NAME/device leads into devices/, where USB-serial ttys
// hang below their interface and the USB device above holds idVendor, idProduct,
// manufacturer, product and serial.
//
//   ttyUSB0   FTDI FT232R, serial A1B2C3, at 1-1.2:1.0, with a by-id link
//   ttyUSB2   Prolific PL2303 without serial number, at 1-1.3:1.0
//   ttyUSB10  FTDI FT232R, serial Z9Y8X7, at 1-1.4:1.0, with a by-id link
//   ttyACM0   a CDC-ACM receiver whose interface is named, at 1-1.5:1.0
//   ttyS0     an on-board UART; ttyS1 one that did not answer (type 0)
class FakeSysfs {
public:
    explicit FakeSysfs(const std::string& root);

    std::string TtyRoot() const { return m_root + "/sys/class/tty"; }
    std::string ByIdDir() const { return m_root + "/dev/serial/by-id"; }

private:
    void AddUsbDevice(const std::string& device, const std::string& vendor, const std::string& product,
                      const std::string& maker, const std::string& productName, const std::string& serial) const;
    void AddTty(const std::string& name, const std::string& devicePath) const;
    void AddByIdLink(const std::string& link, const std::string& name) const;
    void Write(const std::string& path, const std::string& text) const;

    std::string m_root;
};
