#pragma once
// One station per working folder: a lock file (.vantrel.lock) that names
// its holder and its process id, held while the station runs. The system
// lets go of it when the holder ends in any way (flock on Linux, a byte-range
// lock on Windows), so the lock of a station that was killed never counts;
// the file itself stays, to be taken again.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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
    // What the holder writes into the file: its name and process id, a line each.
    static std::string Content(const std::string& holder, unsigned long pid);
    // "NAME (pid N)" from the file's content; what it holds may be cut
    // short by a holder that is still writing it.
    static std::string HolderText(std::string_view content);

    // The system's hold on the open, locked file.
    struct Hold;
    explicit FolderLock(std::unique_ptr<Hold> hold);

    std::unique_ptr<Hold> m_hold;
};

} // namespace vantrel
