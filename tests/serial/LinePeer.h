#pragma once

#include "support/Pty.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A device on the master side of a pseudo-terminal that answers command lines: it reads
// everything the port sends and answers the n-th CR LF line with replies[n] (the last reply
// is repeated; an empty reply answers nothing). It reads at once, as a device does, so the
// purge at the start of each write finds nothing left to discard.
class LinePeer {
public:
    LinePeer(const vantrel::Pty& pair, std::vector<std::string> replies);
    ~LinePeer();
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    int LinesReceived() const;
    std::string Received() const;

private:
    void Serve();
    void Answer(int lineIndex);

    const vantrel::Pty& m_pair;
    const std::vector<std::string> m_replies;
    mutable std::mutex m_mutex;
    std::string m_received;
    int m_lines = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
