// Capture replay, the virtual null-modem pairs, and the device map entries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/SimFixture.h"
#include "sim/Replayer.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace vantrel::simtest {
namespace {

// A file that cannot be opened reads as "", the same as an empty one.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The capture as it goes out: every line that is not a comment, with CR LF.
std::string Expected(const std::string& capture)
{
    std::string out;
    // The expected bytes come from SplitEpochs itself, so the comparison covers the sending, not
    // the splitting; only the epoch count in the table checks the latter.
    for (const auto& epoch : sim::Replayer::SplitEpochs(FileText(capture)))
        out += epoch;
    return out;
}

const std::string kCaptures = std::string(VANTREL_TESTDATA_DIR) + "/nmea/";

using ReplayTest = SimFixture;

TEST_F(ReplayTest, SendsTheCaptureUnchangedWithItsEpochsPacedBySpeed)
{
    struct Row {
        const char* capture;
        std::size_t epochs; // distinct times in the capture
        double speed;
    };
    const Row rows[] = {
        {"bn-9015.log", 10, 10},
        {"rgm3800.log", 0, 10},
        // NUL bytes, bad checksums and broken lines go out as they are.
        {"gp-320fw-2019-04-07-coldboot.log", 0, 50},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.capture);
        const std::string path = kCaptures + row.capture;
        const std::string expected = Expected(path);
        const auto epochs = sim::Replayer::SplitEpochs(FileText(path));
        // A 0 in the table leaves the count unchecked.
        if (row.epochs) {
            EXPECT_EQ(epochs.size(), row.epochs);
        }

        const auto ports = Start({"--model", "RX20", "--replay", path, "--speed", std::to_string(row.speed)});
        Pty gps(ports.at("gps"));
        std::string received;
        std::vector<Pty::Clock::time_point> arrivals; // of each epoch's last byte
        const auto deadline = Pty::Clock::now() + 30s;
        // Short reads of 5 ms keep the noted arrival times close to the real ones, and the
        // deadline keeps a stalled replay from hanging the test.
        while (received.size() < expected.size() && Pty::Clock::now() < deadline) {
            received += gps.ReadFor(5ms);
            // Notes the time for each epoch whose last byte is now in; upTo is the total size up
            // to and including the first epoch not yet noted. With sizes 100 and 120, 150 received
            // bytes note the first and 220 note both. Epochs completed by the same read get almost
            // the same time.
            while (arrivals.size() < epochs.size()) {
                std::size_t upTo = 0;
                for (std::size_t i = 0; i <= arrivals.size(); ++i)
                    upTo += epochs[i].size();
                if (received.size() < upTo)
                    break;
                arrivals.push_back(Pty::Clock::now());
            }
        }
        EXPECT_EQ(received, expected);
        ASSERT_EQ(arrivals.size(), epochs.size());
        // Epochs are 1/speed apart; the bounds are generous because the
        // machine is shared, but a capture sent at once or twice as slow fails.
        const double span = std::chrono::duration<double>(arrivals.back() - arrivals.front()).count();
        // There is one gap fewer than there are epochs: 10 epochs at speed 10 nominally span 0.9
        // s, so the measured span must lie between 0.63 s and 1.85 s.
        const double nominal = static_cast<double>(epochs.size() - 1) / row.speed;
        EXPECT_GT(span, nominal * 0.7);
        EXPECT_LT(span, nominal * 1.5 + 0.5);
        EXPECT_EQ(gps.ReadFor(300ms), "") << "the capture plays once";
        EXPECT_EQ(m_sim->Terminate(), 0);
    }
}

using DeviceMapTest = SimFixture;

TEST_F(DeviceMapTest, ModuleRegistersLinkedPortsWhileItRunsAndRemovesThem)
{
    {
        // The inner scope closes the stream, so the text is in the file before the simulator
        // starts.
        std::ofstream map(DeviceMap());
        map << "# ports of this machine\n\\Device\\Serial0=ttyS0\n";
    }
    const auto ports = Start({"--model", "RX10", "--dir", "ports"});
    ASSERT_EQ(ports.size(), 2u);
    EXPECT_EQ(ports.at("gps"), (m_dir / "ports/rx10-gps").string());
    EXPECT_EQ(ports.at("main"), (m_dir / "ports/rx10-main").string());
    for (const auto& [role, name] : ports) {
        SCOPED_TRACE(role);
        EXPECT_TRUE(fs::is_symlink(name));
        // rfind from position 0 is a prefix test: it can match only at the very start, so the link
        // must lead to a pseudo-terminal.
        EXPECT_EQ(fs::read_symlink(name).string().rfind("/dev/pts/", 0), 0u);
    }
    const std::string map = FileText(DeviceMap());
    EXPECT_EQ(map.rfind("# ports of this machine\n\\Device\\Serial0=ttyS0\n", 0), 0u);
    for (const auto& [role, name] : ports)
        EXPECT_NE(map.find("/" + role + "=" + name + "\n"), std::string::npos) << map;
    EXPECT_EQ(map.find("com0com"), std::string::npos);

    EXPECT_EQ(m_sim->Terminate(), 0);
    // The map must be back to its exact earlier text, so the module may take out only its own
    // lines. The links are then checked with symlink_status, which does not follow them and so
    // would also notice a dangling link left behind.
    EXPECT_EQ(FileText(DeviceMap()), "# ports of this machine\n\\Device\\Serial0=ttyS0\n");
    for (const auto& [role, name] : ports)
        EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
}

TEST_F(DeviceMapTest, TwoSimulatorsShareTheMapAndTheFolder)
{
    // Started by hand and not through Start, so that it can be ended by itself while m_sim goes on
    // running the second one.
    auto first = std::make_unique<SimProcess>(SimProcess::Executable(),
                                              std::vector<std::string>{"--model", "RX20", "--dir", "p", "--json"},
                                              DeviceMap(), m_dir.Path());
    const auto firstPorts = first->ReadPorts();
    const auto secondPorts = Start({"--model", "Other", "--dir", "p"});
    ASSERT_FALSE(firstPorts.empty());
    ASSERT_EQ(secondPorts.size(), 2u);
    // A third with the same model would take over a live link: it refuses.
    SimProcess third(SimProcess::Executable(), {"--model", "RX20", "--dir", "p", "--json"}, DeviceMap(),
                     m_dir.Path());
    EXPECT_EQ(third.Wait(10s), 2);
    EXPECT_NE(third.Stderr().find("another running simulator"), std::string::npos) << third.Stderr();

    const std::string map = FileText(DeviceMap());
    EXPECT_NE(map.find(firstPorts.at("gps")), std::string::npos);
    EXPECT_NE(map.find(secondPorts.at("gps")), std::string::npos);
    EXPECT_EQ(first->Terminate(), 0);
    // Only the first simulator's line may go. The second's link must still lead somewhere, since
    // exists follows it to the terminal.
    const std::string after = FileText(DeviceMap());
    EXPECT_EQ(after.find(firstPorts.at("gps")), std::string::npos);
    EXPECT_NE(after.find(secondPorts.at("gps")), std::string::npos);
    EXPECT_TRUE(fs::exists(secondPorts.at("gps")));
}

using PairTest = SimFixture;

TEST_F(PairTest, RelaysBothWaysAndRegistersTheEndsAsCom0comDevices)
{
    const auto ends = [&] {
        auto args = std::vector<std::string>{"pair", "--count", "2", "--dir", "pairs", "--json"};
        m_sim = std::make_unique<SimProcess>(SimProcess::Executable(), args, DeviceMap(), m_dir.Path());
        return m_sim->ReadPorts();
    }();
    ASSERT_EQ(ends.size(), 4u) << m_sim->Stderr();
    EXPECT_EQ(ends.at("pair0.a"), (m_dir / "pairs/nullmodem0-a").string());
    EXPECT_EQ(ends.at("pair1.b"), (m_dir / "pairs/nullmodem1-b").string());

    const std::string map = FileText(DeviceMap());
    // In the device name the first digit after "com0com" tells the end, 1 for a and 2 for b, and
    // the second is the pair's index: com0com21 is end b of pair 1.
    for (const auto& [device, end] : {std::pair{"\\Device\\com0com10", "pair0.a"}, {"\\Device\\com0com20", "pair0.b"},
                                      {"\\Device\\com0com11", "pair1.a"}, {"\\Device\\com0com21", "pair1.b"}}) {
        SCOPED_TRACE(device);
        EXPECT_NE(map.find(std::string(device) + "=" + ends.at(end) + "\n"), std::string::npos) << map;
    }

    Pty a0(ends.at("pair0.a"));
    Pty b0(ends.at("pair0.b"));
    Pty a1(ends.at("pair1.a"));
    Pty b1(ends.at("pair1.b"));
    struct Row {
        const char* name;
        Pty& from;
        Pty& to;
        std::string bytes;
    };
    // The running number makes each line different, so a piece that is lost, repeated or out of
    // order shows up in the comparison.
    std::string burst;
    for (int i = 0; burst.size() < 20000; ++i)
        burst += "$GPGGA," + std::to_string(i) + ",,,,,0,00,,,M,,M,,*00\r\n";
    // The binary row states its length of 6 because the NUL at its start would otherwise end the
    // string at once. Its 0x11 and 0x13 are XON and XOFF, which a terminal with software flow
    // control would swallow.
    const Row rows[] = {
        {"a to b", a0, b0, "$GPGGA,1*00\r\n"},
        {"b to a", b0, a0, "AT\r\n"},
        {"binary bytes", a0, b0, std::string("\0\xff\r\n\x11\x13", 6)},
        {"a burst larger than the terminal's queue", a1, b1, burst},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.from.Send(row.bytes);
        // At most 200 reads of 10 ms, about 2 s, so missing bytes end in a failed comparison and
        // not in an endless wait.
        std::string got;
        for (int i = 0; i < 200 && got.size() < row.bytes.size(); ++i)
            got += row.to.ReadFor(10ms);
        EXPECT_EQ(got, row.bytes);
    }
    // Each pair is a line of its own.
    EXPECT_EQ(a1.ReadFor(100ms), "");
    // 1 ms is enough here, as the read before has already given stray bytes 100 ms to arrive.
    EXPECT_EQ(b0.ReadFor(1ms), "");

    EXPECT_EQ(m_sim->Terminate(), 0);
    // This test put nothing in the map beforehand, so no text may remain in it.
    EXPECT_EQ(FileText(DeviceMap()), "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(ends.at("pair0.a"))));
}

} // namespace
} // namespace vantrel::simtest
