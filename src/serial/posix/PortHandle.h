#pragma once

#include <condition_variable>
#include <mutex>

namespace vantrel {

// The descriptor of an open port, shared between the thread that closes the port and the
// threads blocked in reads or writes on it. Beside the port sits a wake-up descriptor
// (an eventfd): closing the port signals it, so a poll() that waits on both ends at once,
// and the close waits until no thread is inside the port before releasing the descriptor.
// Closing a descriptor alone would neither wake a poll() on it nor keep another thread from
// using a number that the system may already have handed out again.
class PortHandle {
public:
    PortHandle() = default;
    ~PortHandle();
    PortHandle(const PortHandle&) = delete;
    PortHandle& operator=(const PortHandle&) = delete;

    // Takes ownership of an open port descriptor. Returns 0, or the errno of a failure to
    // create the wake-up descriptor; the port descriptor then stays the caller's.
    int Adopt(int portFd);
    bool IsOpen() const;
    // Wakes every thread inside the port, waits until all have left, releases both descriptors.
    void Close();

    // A thread's stay inside the port. While one exists, the descriptors stay valid.
    class Use {
    public:
        explicit Use(PortHandle& handle);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

        explicit operator bool() const { return m_portFd >= 0; }
        int PortFd() const { return m_portFd; }
        int WakeFd() const { return m_wakeFd; }

    private:
        PortHandle& m_handle;
        int m_portFd = -1;
        int m_wakeFd = -1;
    };

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_allLeft;
    int m_portFd = -1;
    int m_wakeFd = -1;
    int m_users = 0;
    bool m_closing = false;
};

} // namespace vantrel
