// The station with its window, on Windows: the Win32 host shows it.
#include "app/CVantrelApp.h"
#include "hosts/win32/Win32Host.h"
#include "platform/Utf8Arguments.h"

#include <iostream>
#include <memory>

using vantrel::Utf8Arguments;
using vantrel::Win32Host;

int main(int argc, char** argv)
{
    // The command line as UTF-8, as the station takes texts.
    Utf8Arguments args(argc, argv);
    CVantrelApp app(args.Count(), args.Values());
    if (const auto status = app.StartUp(std::cout, std::cerr))
        return *status;
    return app.Run([] { return std::make_unique<Win32Host>(); });
}
