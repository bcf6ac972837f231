#include "serial/PortClassifier.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace vantrel {

namespace {

constexpr const char* kNullModemMark = "com0com";
constexpr const char* kNumberMark = "0com";

bool IsNullModem(const std::string& device)
{
    return device.find(kNullModemMark) != std::string::npos;
}

// The decimal number after the first "0com", read like atoi: leading digits, none gives 0.
int DeviceNumber(const std::string& device)
{
    const std::size_t mark = device.find(kNumberMark);
    if (mark == std::string::npos)
        return 0;
    const long number = std::strtol(device.c_str() + mark + 4, nullptr, 10);
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

} // namespace

PortLists PortClassifier::Classify(const std::vector<DeviceEntry>& entries)
{
    PortLists lists;
    for (const DeviceEntry& entry : entries) {
        if (!IsNullModem(entry.device)) {
            lists.com.push_back(entry.port);
            continue;
        }
        const int number = DeviceNumber(entry.device);
        if (number < 10 || number >= 20)
            lists.virtualGps.push_back(entry.port);
        if (number < 20 || number >= 30)
            lists.virtualPair.push_back(entry.port);
    }
    return lists;
}

} // namespace vantrel
