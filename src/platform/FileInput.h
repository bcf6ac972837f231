#pragma once
// A regular file read through std::istream, opened with RegularFile's checks
// (a FIFO, device or directory is refused at once). Throws
// std::runtime_error with the reason when the file cannot be read.
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <istream>
#include <memory>
#include <string>

namespace vantrel {

class FileInput {
public:
    explicit FileInput(const std::string& path);
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    std::istream& Stream() { return m_stream; }

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    static std::FILE* Opened(const std::string& path);

    std::unique_ptr<std::FILE, Closer> m_file;
    __gnu_cxx::stdio_filebuf<char> m_buffer;
    std::istream m_stream;
};

} // namespace vantrel
