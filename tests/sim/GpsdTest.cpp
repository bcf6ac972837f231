// A check by a peer nobody here wrote: Debian's gpsd, started on the
// simulator's GPS port and listening on loopback only, must see a 3D fix at
// the simulator's position and the simulator's satellites. The gpsd run is
// the binary that scripts/setup unpacks under build/test-tools (the daemon
// is not installed on the machine), never the system's service.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "sim/SimFixture.h"

using namespace std::chrono_literals;

namespace vantrel::simtest {
namespace {

// VANTREL_GPSD names another gpsd binary to check against.
std::string FindGpsd()
{
    const char* chosen = std::getenv("VANTREL_GPSD");
    const std::string path =
        chosen && *chosen ? chosen : VANTREL_SOURCE_DIR "/build/test-tools/gpsd/usr/sbin/gpsd";
    return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// A gpsd started by systemd takes its listening sockets from these; ours
// must open its own, on the port the test chose.
void WithoutSocketActivation()
{
    for (const char* name : {"LISTEN_PID", "LISTEN_FDS", "LISTEN_FDNAMES"})
        ::unsetenv(name);
}

// A loopback TCP port that nothing listens on at the moment.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

int Connect(int port, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            return fd;
        ::close(fd);
        std::this_thread::sleep_for(50ms);
    }
    return -1;
}

using GpsdTest = SimFixture;

TEST_F(GpsdTest, GpsdSeesAThreeDimensionalFixAndTheSimulatorsSatellites)
{
    const std::string gpsd = FindGpsd();
    if (gpsd.empty())
        GTEST_SKIP() << "no gpsd binary: scripts/setup unpacks Debian's under build/test-tools/gpsd";

    const auto ports = Start({"--model", "RX20", "--time-scale", "5", "--lat", "52.0141", "--lon", "4.3597"});
    const int port = FreePort();
    // -n: open the device at once; -N: stay in the foreground; loopback only
    // is gpsd's default without -G. Without -F there is no control socket,
    // so a hot-plug event (gpsdctl) cannot hand this gpsd another device.
    WithoutSocketActivation();
    SimProcess daemon(gpsd, {"-n", "-N", "-S", std::to_string(port), ports.at("gps")}, DeviceMap());
    const int fd = Connect(port, 10s);
    ASSERT_GE(fd, 0) << daemon.Stderr();
    const std::string watch = "?WATCH={\"enable\":true,\"json\":true}\n";
    ASSERT_EQ(::write(fd, watch.data(), watch.size()), static_cast<ssize_t>(watch.size()));

    // The simulator's satellites are PRNs i*7%32+1 of its 24 (see SkyModel).
    std::set<int> pool;
    for (int i = 0; i < 24; ++i)
        pool.insert(i * 7 % 32 + 1);
    bool fix3d = false;
    bool sky = false;
    std::string buffer;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!(fix3d && sky) && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 500) <= 0)
            continue;
        char chunk[8192];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        ASSERT_GT(n, 0);
        buffer.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t lf; (lf = buffer.find('\n')) != std::string::npos; buffer.erase(0, lf + 1)) {
            const auto report = nlohmann::json::parse(buffer.substr(0, lf));
            if (report["class"] == "TPV" && report.value("mode", 0) == 3) {
                EXPECT_NEAR(report["lat"].get<double>(), 52.0141, 1e-3);
                EXPECT_NEAR(report["lon"].get<double>(), 4.3597, 1e-3);
                fix3d = true;
            }
            if (report["class"] == "SKY" && report.contains("satellites") && !report["satellites"].empty()) {
                const auto& sats = report["satellites"];
                EXPECT_GE(sats.size(), 4u);
                EXPECT_LE(sats.size(), 12u);
                for (const auto& sat : sats) {
                    EXPECT_TRUE(pool.count(sat["PRN"].get<int>())) << sat;
                    EXPECT_GE(sat["ss"].get<double>(), 30);
                    EXPECT_LE(sat["ss"].get<double>(), 48);
                }
                sky = true;
            }
        }
    }
    ::close(fd);
    EXPECT_TRUE(fix3d);
    EXPECT_TRUE(sky);
}

} // namespace
} // namespace vantrel::simtest
