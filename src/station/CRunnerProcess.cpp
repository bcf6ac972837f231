#include "station/CRunnerProcess.h"

bool CRunnerProcess::Start(const std::string& program, const std::vector<std::string>& args)
{
    std::lock_guard lock(m_mutex);
    // A runner left by a failed run (hanging, or crashed and not yet
    // reaped) would otherwise outlive the station's hold on it: end it first.
    EndLocked();
    m_lastError = LaunchLocked(program, args);
    return m_lastError == 0;
}

void CRunnerProcess::Stop()
{
    std::lock_guard lock(m_mutex);
    EndLocked();
}

int CRunnerProcess::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}
