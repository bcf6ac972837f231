#pragma once
// What PrivateProfile asks of the operating system: a settings file read
// whole, and a file replaced atomically by a complete new one. The Linux
// form is in posix/, the Windows form in win32/; what the bytes mean is
// PrivateProfile's business alone.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantrel {

class ProfileFile {
public:
    enum class State { Missing, Read, TooLarge, Failed };

    struct Contents {
        State state = State::Failed;
        std::string problem; // when Failed: "not a regular file" or the system's reason
        std::string bytes; // when Read: the whole file
        unsigned permissions = 0; // when Read: what a file that replaces it keeps
    };

    // Reads `file` whole when it is a regular file of at most `maxBytes`;
    // never waits for a FIFO or a device at the name. With `forWriting` it
    // is opened for writing too, which proves that a write may replace it:
    // a read-only file is not silently replaced by a rename in a writable
    // directory.
    static Contents Read(const std::filesystem::path& file, bool forWriting, std::size_t maxBytes);

    // Writes `bytes` to a new file beside `target` and renames it over the
    // target, so that readers see either the old or the new file, never
    // half; a failure leaves the target as it was and no new file behind.
    // `replaced`, the target as Read found it, gives its permissions to the
    // new file; without it the new file gets a new file's usual ones.
    static bool Replace(const std::filesystem::path& target, std::string_view bytes, const Contents* replaced);
};

} // namespace vantrel
