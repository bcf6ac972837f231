#include "sim/PairRelay.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <poll.h>

namespace vantrel::sim {

PairRelay::PairRelay(const PairOptions& options) : m_options(options)
{
    std::vector<MapRegistration::Entry> entries;
    for (int k = 0; k < options.count; ++k) {
        Pair pair{std::make_unique<PtyPort>(), std::make_unique<PtyPort>()};
        const std::string n = std::to_string(k);
        AddEnd("pair" + n + ".a", "nullmodem" + n + "-a", *pair.a);
        AddEnd("pair" + n + ".b", "nullmodem" + n + "-b", *pair.b);
        const auto& ports = m_listing.Ports();
        entries.emplace_back("\\Device\\com0com1" + n, ports[ports.size() - 2].second);
        entries.emplace_back("\\Device\\com0com2" + n, ports.back().second);
        m_pairs.push_back(std::move(pair));
    }
    m_registration = std::make_unique<MapRegistration>(MapRegistration::DefaultPath(), entries);
}

void PairRelay::AddEnd(const std::string& role, const std::string& link, const PtyPort& port)
{
    if (m_options.dir.empty()) {
        m_listing.Add(role, port.SlavePath());
        return;
    }
    m_links.push_back(std::make_unique<PortLink>(m_options.dir, link, port.SlavePath()));
    m_listing.Add(role, m_links.back()->Path().string());
}

int PairRelay::Run(const StopSignal& stop)
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> end;
    if (m_options.duration >= 0)
        end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(m_options.duration));

    std::vector<pollfd> fds;
    std::vector<PtyPort*> ports; // fds[i + 1] belongs to ports[i]
    std::vector<PtyPort*> peers; // where the bytes read on ports[i] go
    for (auto& pair : m_pairs) {
        ports.insert(ports.end(), {pair.a.get(), pair.b.get()});
        peers.insert(peers.end(), {pair.b.get(), pair.a.get()});
    }
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (end && now >= *end)
            return 0;
        fds.assign(1, pollfd{stop.Fd(), POLLIN, 0});
        for (std::size_t i = 0; i < ports.size(); ++i) {
            short events = peers[i]->Queued() < kHighWater ? POLLIN : 0;
            if (ports[i]->WantsWrite())
                events |= POLLOUT;
            fds.push_back({ports[i]->MasterFd(), events, 0});
        }
        int timeout = -1;
        if (end)
            timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(*end - now).count());
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            return 1;
        if (fds[0].revents & POLLIN)
            return 0;
        for (std::size_t i = 0; i < ports.size(); ++i) {
            const short revents = fds[i + 1].revents;
            if (revents & POLLOUT)
                ports[i]->Flush();
            if (revents & POLLIN) {
                std::string bytes;
                ports[i]->ReadAvailable(bytes, OutputQueue::kMaxQueued - peers[i]->Queued());
                peers[i]->Send(bytes);
            }
        }
    }
}

} // namespace vantrel::sim
