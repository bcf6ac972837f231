#pragma once
// A program's command line as UTF-8, as the station takes texts. On Linux
// that is argv. On Windows argv is in the ANSI code page, which cannot hold
// every folder name: the line is read as UTF-16 (GetCommandLineW) and split
// as the C runtime splits it (CommandLineToArgvW).
#include <string>
#include <vector>

namespace vantrel {

class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int Count() const { return static_cast<int>(m_words.size()); }
    // argv's form, ended by a null pointer; valid while the object lives.
    char** Values() { return m_values.data(); }

private:
    // The words of the command line, the program's name first.
    static std::vector<std::string> Words(int argc, char** argv);

    std::vector<std::string> m_words;
    std::vector<char*> m_values;
};

} // namespace vantrel
