#include "serial/posix/PortDescription.h"

#include "serial/NaturalOrder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// A USB device lies at most this many directories above the tty's device directory: the
// tty of a USB-serial converter hangs below its interface, a CDC-ACM tty is the interface.
constexpr int kLevelsToUsbDevice = 3;
constexpr std::size_t kMaxAttributeBytes = 256;

// A sysfs attribute's first line without its trailing blanks; empty when missing.
std::string Attribute(const fs::path& directory, const char* name)
{
    std::ifstream file(directory / name);
    std::string text;
    if (!file || !std::getline(file, text))
        return {};
    text.resize(std::min(text.size(), kMaxAttributeBytes));
    const std::size_t end = text.find_last_not_of(" \t\r");
    return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// The USB device above the tty's device, found by its idVendor attribute, and the interface
// directory just below it on the way; both empty for a port that is not on USB.
void FindUsbDevice(const fs::path& device, fs::path& usbDevice, fs::path& usbInterface)
{
    fs::path below;
    fs::path current = device;
    for (int level = 0; level <= kLevelsToUsbDevice && current.has_relative_path(); ++level) {
        std::error_code error;
        if (fs::exists(current / "idVendor", error)) {
            usbDevice = current;
            usbInterface = below;
            return;
        }
        below = current;
        current = current.parent_path();
    }
}

std::string ByIdPath(const std::string& byIdDir, const std::string& name)
{
    std::error_code error;
    std::vector<std::string> links;
    for (fs::directory_iterator it(byIdDir, error), end; !error && it != end; it.increment(error)) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(it->path(), linkError);
        if (!linkError && target.filename() == name)
            links.push_back(it->path().string());
    }
    std::sort(links.begin(), links.end(), NaturalOrder());
    return links.empty() ? std::string() : links.front();
}

}  // namespace

std::string PortDescription::DefaultByIdDir()
{
    return "/dev/serial/by-id";
}

PortDescription PortDescription::Read(const std::string& ttyRoot, const std::string& byIdDir, const std::string& name)
{
    PortDescription port;
    port.byId = ByIdPath(byIdDir, name);
    std::error_code error;
    const fs::path device = fs::canonical(fs::path(ttyRoot) / name / "device", error);
    if (error)
        return port;
    fs::path usbDevice;
    fs::path usbInterface;
    FindUsbDevice(device, usbDevice, usbInterface);
    if (usbDevice.empty())
        return port;
    port.vendorId = Attribute(usbDevice, "idVendor");
    port.productId = Attribute(usbDevice, "idProduct");
    port.manufacturer = Attribute(usbDevice, "manufacturer");
    port.product = Attribute(usbDevice, "product");
    port.serialNumber = Attribute(usbDevice, "serial");
    port.location = usbInterface.filename().string();
    const std::string interface = usbInterface.empty() ? std::string() : Attribute(usbInterface, "interface");
    port.description = port.product.empty() || interface.empty() ? port.product : port.product + " - " + interface;
    return port;
}

std::string PortDescription::VidPid() const
{
    return vendorId.empty() ? std::string() : vendorId + ":" + productId;
}

std::string PortDescription::Summary() const
{
    std::string text;
    const auto add = [&text](const std::string& part) {
        if (!part.empty())
            text += (text.empty() ? "" : "  ") + part;
    };
    add(description);
    add(manufacturer.empty() ? std::string() : "by " + manufacturer);
    add(VidPid().empty() ? std::string() : "USB VID:PID=" + VidPid());
    add(serialNumber.empty() ? std::string() : "SER=" + serialNumber);
    add(location.empty() ? std::string() : "LOCATION=" + location);
    add(byId);
    return text;
}

} // namespace vantrel
