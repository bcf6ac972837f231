#include "app/SignalWatcher.h"

#include <system_error>

namespace vantrel {

SignalWatcher::SignalWatcher(std::function<void()> onSignal)
    : m_onSignal(std::move(onSignal)), m_source(SignalSource::Install())
{
    if (!m_source)
        return;
    try {
        m_thread = std::thread([this] { Watch(); });
    } catch (const std::system_error& error) {
        m_source.reset();
        throw std::system_error(error.code(), "cannot start the thread that watches for signals");
    }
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
