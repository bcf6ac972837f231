#include "WorkDirLock.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace vantrel {

WorkDirLock::WorkDirLock(const std::string& command, int refusedStatus)
{
    std::string refusal;
    m_lock = FolderLock::Take(".", "vantrel-cli " + command, refusal);
    if (!m_lock) {
        std::cerr << command << ": " << refusal << '\n';
        throw CLI::RuntimeError(refusedStatus);
    }
}

} // namespace vantrel
