// A stand-in runner for the Windows tests of CRunnerProcess. Into the file
// that VANTREL_RUNNER_RECORD names it writes its command line, its
// arguments, what its standard streams are and whether it holds the handle
// whose number VANTREL_RUNNER_PROBE gives, then "done". Its last argument
// says what it does then: "grandchild" starts a copy of itself that only
// sleeps and records its id first; anything else just sleeps.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr DWORD kSleepMs = 600000;

std::string Variable(const char* name)
{
    char value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? value : "";
}

std::string StreamKind(DWORD which)
{
    const HANDLE stream = GetStdHandle(which);
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE)
        return "none";
    switch (GetFileType(stream)) {
    case FILE_TYPE_CHAR:
        return "char";
    case FILE_TYPE_DISK:
        return "disk";
    case FILE_TYPE_PIPE:
        return "pipe";
    default:
        return "unknown";
    }
}

// Held: the number is an open file handle here, as it was in the station.
std::string Probe()
{
    const std::string number = Variable("VANTREL_RUNNER_PROBE");
    if (number.empty())
        return "none";
    const auto handle = reinterpret_cast<HANDLE>(std::strtoull(number.c_str(), nullptr, 10));
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) && GetFileType(handle) == FILE_TYPE_DISK ? "held" : "free";
}

// A copy of this program that records nothing and sleeps.
DWORD StartGrandchild()
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    SetEnvironmentVariableA("VANTREL_RUNNER_RECORD", nullptr);
    std::string line = " sleep";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return 0;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return info.dwProcessId;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string recordPath = Variable("VANTREL_RUNNER_RECORD");
    if (!recordPath.empty()) {
        std::ofstream record(recordPath, std::ios::binary);
        record << "line=" << GetCommandLineA() << '\n';
        for (int i = 1; i < argc; ++i)
            record << "arg=" << argv[i] << '\n';
        record << "streams=" << StreamKind(STD_INPUT_HANDLE) << ' ' << StreamKind(STD_OUTPUT_HANDLE) << ' '
               << StreamKind(STD_ERROR_HANDLE) << '\n';
        record << "probe=" << Probe() << '\n';
        if (argc > 1 && std::string(argv[argc - 1]) == "grandchild")
            record << "grandchild=" << StartGrandchild() << '\n';
        record << "done\n";
    }
    Sleep(kSleepMs);
    return 0;
}
