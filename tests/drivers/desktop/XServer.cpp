#include "XServer.h"

#include <fstream>
#include <stdexcept>
#include <thread>

namespace vantrel {

namespace {

// Xvfb needs well under a second; a loaded machine may take several.
constexpr auto kStartBound = std::chrono::seconds(30);
// It ends within milliseconds once told to.
constexpr auto kStopGrace = std::chrono::seconds(5);

} // namespace

XServer::XServer(const std::string& scratchDir, int width, int height)
{
    // -displayfd: the server takes the first free display number and writes
    // it to our standard output, so parallel sessions never collide.
    const std::string numberFile = scratchDir + "/xvfb-display";
    const std::string logFile = scratchDir + "/xvfb.log";
    Process::Options options;
    options.output = Process::Stream::File(numberFile);
    options.errors = Process::Stream::File(logFile);
    m_server = std::make_unique<Process>(
        "Xvfb",
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0",
                                 std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten", "tcp",
                                 "-noreset"},
        options);
    const auto end = std::chrono::steady_clock::now() + kStartBound;
    while (std::chrono::steady_clock::now() < end && !m_server->Wait(std::chrono::milliseconds(0))) {
        std::ifstream in(numberFile);
        std::string number;
        if (std::getline(in, number) && !in.eof()) {
            m_display = ":" + number;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("Xvfb did not start; see " + logFile);
}

XServer::~XServer()
{
    m_server->End(kStopGrace);
}

} // namespace vantrel
