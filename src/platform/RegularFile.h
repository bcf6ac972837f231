#pragma once
// The files that the station reads and writes by name: log.txt, ttff.csv,
// reports, captures, the stations file. Only a regular file will do; a FIFO,
// a device or a directory at the name is refused at once with a reason, and
// opening never waits (a FIFO without a writer would block an open for
// reading for ever). Every descriptor is close-on-exec, so the runner the
// station starts holds none of them.
#include <cstdio>
#include <string>
#include <sys/types.h>

namespace vantrel {

class RegularFile {
public:
    // The descriptor of the file opened with `flags` as open(2) takes them,
    // in blocking mode; -1, with the reason in `error`, otherwise.
    static int Open(const std::string& path, int flags, std::string& error, mode_t mode = 0666);
    // The same as a stdio stream: mode "rb", "wb" (truncated), "ab" or "a+b"
    // (appending, and reading anywhere).
    static std::FILE* OpenStream(const std::string& path, const char* mode, std::string& error);

private:
    // fdopen(3), or its Windows form.
    static std::FILE* StreamOf(int fd, const char* mode);
};

} // namespace vantrel
