#include "app/SignalWatcher.h"

namespace vantrel {

SignalWatcher::SignalWatcher(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal)), m_source(SignalSource::Install())
{
    if (m_source)
        m_thread = std::thread([this] { Watch(); });
}

SignalWatcher::~SignalWatcher()
{
    if (!m_source)
        return;
    m_source->Stop();
    m_thread.join();
}

void SignalWatcher::Watch()
{
    while (const int signal = m_source->Next()) {
        m_lastSignal = signal;
        m_onSignal();
    }
}

} // namespace vantrel
