#pragma once
// One station per working folder: a lock file (.vantrel.lock) that names
// its holder and its process id, held while the station runs. The system
// lets go of it when the holder ends in any way (flock on Linux, a byte-range
// lock on Windows), so the lock of a station that was killed never counts;
// the file itself stays, to be taken again.
#include <filesystem>
#include <memory>
#include <string>

namespace vantrel {

class FolderLock {
public:
    static constexpr const char* kFileName = ".vantrel.lock";

    // Takes the lock of `folder` for `holder` (a program's name). Null when
    // another holds it or the file cannot be made, with why in `refusal`:
    // "the folder is in use by NAME (pid N)".
    static std::unique_ptr<FolderLock> Take(const std::filesystem::path& folder, const std::string& holder,
                                            std::string& refusal);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    // The system's hold on the open, locked file.
    struct Hold;
    explicit FolderLock(std::unique_ptr<Hold> hold);

    std::unique_ptr<Hold> m_hold;
};

} // namespace vantrel
