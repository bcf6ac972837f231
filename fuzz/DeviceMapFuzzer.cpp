// The device-map reader on a fuzzed file, and port discovery over it: no
// fault; entries that are added read back as themselves; removing every
// entry read leaves none; each port discovery lists is one of the entries.
#include "serial/posix/DeviceMap.h"
#include "serial/posix/DeviceTable.h"

#include "FuzzWorkDir.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using vantrel::DeviceEntry;
using vantrel::DeviceMap;
using vantrel::DeviceTable;

namespace {

bool IsPortOf(const std::vector<DeviceEntry>& entries, const std::string& port)
{
    return std::any_of(entries.begin(), entries.end(), [&](const DeviceEntry& e) { return e.port == port; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path dir = FuzzWorkDir();
    const std::filesystem::path ttyRoot = dir / "no-tty";
    std::filesystem::create_directory(ttyRoot);
    const std::string mapPath = (dir / "devicemap").string();
    const std::string copyPath = (dir / "devicemap-copy").string();
    WriteFuzzFile(mapPath, std::string_view(reinterpret_cast<const char*>(data), size));
    std::filesystem::remove(copyPath);

    DeviceMap map(mapPath);
    const std::vector<DeviceEntry> entries = map.Read();

    const DeviceTable table(ttyRoot.string(), mapPath);
    FUZZ_CHECK(table.Entries() == entries);
    for (const auto& ports : {table.ComPorts(), table.VirtualGpsPorts(), table.VirtualPairPorts()}) {
        for (const std::string& port : ports)
            FUZZ_CHECK(IsPortOf(entries, port));
    }

    DeviceMap copy(copyPath);
    if (copy.Add(entries))
        FUZZ_CHECK(copy.Read() == entries);
    FUZZ_CHECK(map.Remove(entries));
    FUZZ_CHECK(map.Read().empty());
    return 0;
}
