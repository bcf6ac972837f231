#pragma once

#include <chrono>
#include <string>
#include <string_view>

// A pseudo-terminal pair standing in for a serial line: the port under test opens Path(),
// the test plays the device on the master side. The pair starts raw, so nothing is echoed
// before the port sets its own line settings.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& Path() const { return m_path; }
    int MasterFd() const { return m_master; }
    // The test's own descriptor of the port side, to look at the line settings applied.
    int SlaveFd() const { return m_slave; }

    void Send(std::string_view bytes) const;
    // Everything the port sent, collected until the line has been quiet for the given time.
    std::string Receive(std::chrono::milliseconds quiet) const;
    // Closes the device side, as a pulled adapter or an ended peer program does.
    void HangUp();

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};
