#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/TemporaryDirectory.h"
#include "sim/SimProcess.h"
#include "support/Pty.h"

namespace vantrel::simtest {

// A test folder with its own device map, and a simulator started in it.
class SimFixture : public ::testing::Test {
protected:
    // Starts vantrel-sim with the arguments and --json, and reads its ports.
    std::map<std::string, std::string> Start(std::vector<std::string> args)
    {
        args.push_back("--json");
        m_sim = std::make_unique<SimProcess>(SimProcess::Executable(), args, DeviceMap(), m_dir.Path());
        auto ports = m_sim->ReadPorts();
        EXPECT_FALSE(ports.empty()) << m_sim->Stderr();
        return ports;
    }

    // The whole reply to one AT command: up to and including its final result.
    static std::string Ask(Pty& port, const std::string& command)
    {
        port.Send(command + "\r\n");
        std::string reply;
        for (int i = 0; i < 40 && reply.find("OK\r\n") == std::string::npos &&
                        reply.find("ERROR\r\n") == std::string::npos;
             ++i)
            reply += port.ReadFor(std::chrono::milliseconds(50));
        return reply;
    }

    std::string DeviceMap() const { return (m_dir / "devicemap").string(); }

    TemporaryDirectory m_dir{"vantrel-simtest"};
    std::unique_ptr<SimProcess> m_sim;
};

} // namespace vantrel::simtest
