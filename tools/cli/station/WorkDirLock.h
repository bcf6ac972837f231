#pragma once
// The working folder held for one command's station, from before it touches
// a file until it has closed: a second station in the same folder (the
// window, or another command) is refused at once rather than mixing its
// lines into log.txt and its trials into ttff.csv.
#include "platform/FolderLock.h"

#include <memory>
#include <string>

namespace vantrel {

class WorkDirLock {
public:
    // Takes the current directory's lock for "vantrel-cli COMMAND"; when
    // another holds it, says so on the standard error ("COMMAND: the folder
    // is in use by NAME (pid N)") and ends the command with `refusedStatus`.
    WorkDirLock(const std::string& command, int refusedStatus);

private:
    std::unique_ptr<FolderLock> m_lock;
};

} // namespace vantrel
