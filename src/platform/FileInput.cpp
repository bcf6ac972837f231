#include "platform/FileInput.h"

#include "platform/RegularFile.h"

#include <stdexcept>

namespace vantrel {

FileInput::FileInput(const std::string& path)
    : m_file(Opened(path)), m_buffer(m_file.get(), std::ios::in, 64 * 1024), m_stream(&m_buffer)
{
}

std::FILE* FileInput::Opened(const std::string& path)
{
    std::string error;
    std::FILE* file = RegularFile::OpenStream(path, "rb", error);
    if (!file)
        throw std::runtime_error("cannot read " + error);
    return file;
}

} // namespace vantrel
