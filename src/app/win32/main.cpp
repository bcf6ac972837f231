// The station with its window, on Windows: the Win32 host shows it.
#include "app/CVantrelApp.h"
#include "hosts/win32/Utf16.h"
#include "hosts/win32/Win32Host.h"

#include <shellapi.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

using vantrel::Utf8;
using vantrel::Win32Host;

namespace {

// The command line as UTF-8, as the station takes texts: the C runtime's
// argv is in the ANSI code page, which cannot hold every folder name.
std::vector<std::string> Arguments()
{
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; i < count; ++i)
        args.push_back(Utf8(wide[i]));
    LocalFree(wide);
    return args;
}

} // namespace

int main()
{
    std::vector<std::string> args = Arguments();
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    CVantrelApp app(static_cast<int>(args.size()), argv.data());
    if (const auto status = app.StartUp(std::cout, std::cerr))
        return *status;
    return app.Run([] { return std::make_unique<Win32Host>(); });
}
