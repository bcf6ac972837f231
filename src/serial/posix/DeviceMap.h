#pragma once

#include "serial/DeviceEntry.h"

#include <cstddef>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace vantrel {

// What a read of the device map gives: the entries it trusts, and why the file or some of
// its lines were left out (empty when nothing was).
struct DeviceMapContent {
    std::vector<DeviceEntry> entries;
    std::string error;
};

// The device-map file in which virtual-port tools (the simulator's pair tool) list the
// ports they create: one DEVICE_NAME=PORT_NAME line per port, '#' starts a comment line.
// Writers take an exclusive flock and readers a shared one, so several processes can add
// and remove their ports at the same time and a reader never sees half a change.
//
// Each entry a writer adds follows a "# pid N" comment naming the writing process, so that
// the entries of a writer that has ended (killed before it could remove them) are neither
// listed nor kept by the next rewrite; readers that know no such comment skip it like any
// other. Entries without one are listed as they are, except the simulator's own, whose
// device name "/vantrel-sim/VERSION/PID/ROLE" names the writer too.
//
// The file is trusted only when it is a regular file of this user that no other user may
// write: anything else is refused without being opened for long, so a FIFO or device planted
// at the path cannot hang a reader, and a symbolic link is never followed.
class DeviceMap {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;
    static constexpr std::size_t kMaxLineBytes = 4096;

    // $VANTREL_DEVICEMAP when set and not empty, else PrivatePath().
    static std::string DefaultPath();
    // $XDG_RUNTIME_DIR/vantrel/devicemap when that variable is set, else
    // /tmp/vantrel-UID/devicemap: a folder only this user may enter, made 0700 by writers.
    static std::string PrivatePath();
    // Why a map file of this status is not trusted by the user; empty when it is.
    static std::string FileDistrust(const struct stat& status, uid_t user);
    // Why the private folder of this status is not trusted by the user; empty when it is.
    static std::string FolderDistrust(const struct stat& status, uid_t user);

    // At PrivatePath() the folder is made when missing and checked before every use.
    explicit DeviceMap(std::string path);

    // The trusted entries in file order; a missing file gives none and no error.
    DeviceMapContent ReadChecked() const;
    // ReadChecked()'s entries.
    std::vector<DeviceEntry> Read() const;
    // Appends the entries under this process's pid. Refuses the whole call (false, nothing
    // written) when an entry could not be read back as itself: an empty device name, a
    // device name with '=' or starting with '#', line breaks, blanks at either end, or a
    // line longer than kMaxLineBytes.
    bool Add(const std::vector<DeviceEntry>& entries);
    // Removes one line per given entry; other lines, comments included, stay as they are.
    // A missing file or an entry not present is not an error.
    bool Remove(const std::vector<DeviceEntry>& entries);
    // Why the last Add or Remove failed.
    const std::string& Error() const { return m_error; }

private:
    std::string FolderError(bool create) const;
    bool Fail(std::string error);

    std::string m_path;
    std::string m_privateFolder;
    std::string m_error;
};

} // namespace vantrel
