#include "app/CVantrelApp.h"

#include "app/SignalWatcher.h"
#include "app/WindowOptions.h"
#include "framework/IHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "platform/FolderLock.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <memory>
#include <ostream>
#include <system_error>

using vantrel::IHost;
using vantrel::SignalWatcher;
using vantrel::Utf8Path;
using vantrel::WindowOptions;

namespace {

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

} // namespace

CVantrelApp::CVantrelApp(int argc, char** argv)
{
    for (int i = 0; i < argc; ++i) {
        m_args.emplace_back(argv[i]);
        m_commandLine += (i ? " " : "") + m_args.back();
    }
}

CVantrelApp::Registration CVantrelApp::ScanCommandLine(const std::string& line)
{
    std::size_t at = line.find_first_of("-/");
    while (at != std::string::npos) {
        const std::string token = line.substr(at + 1);
        if (EqualsNoCase(token, "UnregServer"))
            return Registration::UnregServer;
        if (EqualsNoCase(token, "RegServer"))
            return Registration::RegServer;
        at = line.find_first_of("-/", at + 1);
    }
    return Registration::None;
}

bool CVantrelApp::IsEmbeddedStart(const std::vector<std::string>& args)
{
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
            continue;
        const std::string name = arg.substr(1);
        if (EqualsNoCase(name, "Embedding") || EqualsNoCase(name, "Automation"))
            return true;
    }
    return false;
}

std::optional<int> CVantrelApp::StartUp(std::ostream& out, std::ostream& err) const
{
    WindowOptions options;
    if (!options.Parse(m_args)) {
        err << "vantrel: " << options.Error() << "\n";
        return 2;
    }
    if (options.GetRequest() == WindowOptions::Request::Help) {
        out << WindowOptions::HelpText();
        return 0;
    }
    if (options.GetRequest() == WindowOptions::Request::Version) {
        out << WindowOptions::VersionText();
        return 0;
    }
    if (ShowsWindow() && !HasDisplay(m_args)) {
        // Qt would otherwise draw the window off-screen, where nobody can
        // close it, while the station writes its files.
        err << "vantrel: no display: neither DISPLAY nor WAYLAND_DISPLAY is set (QT_QPA_PLATFORM=offscreen runs "
               "the window unseen; vantrel-cli is the station without a window)\n";
        return 1;
    }
    if (!options.WorkDir().empty()) {
        std::error_code ec;
        const std::filesystem::path workDir = Utf8Path(options.WorkDir());
        std::filesystem::create_directories(workDir, ec);
        if (!ec)
            std::filesystem::current_path(workDir, ec);
        if (ec) {
            err << "vantrel: cannot work in " << options.WorkDir() << ": " << ec.message() << "\n";
            return 1;
        }
    }
    return std::nullopt;
}

bool CVantrelApp::ShowsWindow() const
{
    return ScanCommandLine(m_commandLine) == Registration::None && !IsEmbeddedStart(m_args);
}

int CVantrelApp::Run(const HostFactory& makeHost)
{
    if (InitInstance(makeHost))
        RunWithoutWindow(*m_host);
    return ExitInstance();
}

bool CVantrelApp::InitInstance(const HostFactory& makeHost)
{
    m_comStarted = 1;
    if (ScanCommandLine(m_commandLine) != Registration::None) {
        // Registration has nothing to write on this platform: the program
        // ends without a window, as it does after registering elsewhere.
        m_comStarted = 0;
        return false;
    }
    m_host = makeHost();
    if (IsEmbeddedStart(m_args))
        return true;
    RunMainWindow(*m_host);
    return false;
}

int CVantrelApp::ExitInstance()
{
    m_comStarted = 0;
    m_host.reset();
    return 0;
}

void CVantrelApp::RunMainWindow(IHost& host)
{
    // One station per folder: a second one would mix its lines into log.txt
    // and its trials into ttff.csv.
    std::string refusal;
    const std::unique_ptr<vantrel::FolderLock> held = vantrel::FolderLock::Take(".", "vantrel", refusal);
    if (!held) {
        std::cerr << "vantrel: " << refusal << '\n';
        host.MessageBox(nullptr, "Vantrel cannot start here: " + refusal, "Vantrel", MB_OK);
        return;
    }
    CVantrelDlg dlg(host);
    // A signal closes the window as the close box does, and first each
    // dialog open above it (settings, serial number, about) as its own close
    // box does: the window's loop waits under theirs. The request is posted,
    // so it is served by the window's loop after start-up even when the
    // signal comes before the window exists.
    SignalWatcher signals([&host, &dlg] {
        host.Post([&host, &dlg] {
            const std::vector<CDialog*> open = host.ModalDialogs();
            for (auto above = open.rbegin(); above != open.rend(); ++above) {
                if (*above != &dlg)
                    (*above)->UserClose();
            }
            if (dlg.IsWindow())
                dlg.UserClose();
        });
    });
    dlg.DoModal();
}

void CVantrelApp::RunWithoutWindow(IHost& host)
{
    std::atomic<bool> quit{false};
    SignalWatcher signals([&host, &quit] {
        quit = true;
        host.Post([] {});
    });
    host.WaitPumping([&quit] { return quit.load(); });
}
