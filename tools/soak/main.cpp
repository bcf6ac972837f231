// vantrel-soak-audit: compares what the simulated module sent on the GPS port
// with the station's log.txt and its exchange journal, and says whether any
// byte was lost, reordered or foreign.
#include "soak/ExchangeJournal.h"
#include "soak/StreamAudit.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

using namespace vantrel::soak;

namespace {

// Returns the whole file as raw bytes; a path that cannot be opened throws, which main turns into
// exit code 2.
std::string ReadFile(const std::string& path)
{
    // Binary mode keeps CR LF pairs unchanged on Windows, where text mode would shift the
    // journal's offsets and hide the line ends that LogBody looks for.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void Print(const AuditFigures& f)
{
    std::cout << "bytes sent:                " << f.sent << '\n'
              << "bytes logged:              " << f.logged << '\n'
              << "bytes read by exchanges:   " << f.exchanged << " (" << f.exchanges << " replies)\n"
              << "bytes unread at the end:   " << f.unread << '\n'
              << "lost:                      " << f.lost << '\n'
              << "reordered:                 " << f.reordered << '\n'
              << "foreign:                   " << f.foreign << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"vantrel-soak-audit: every byte sent on the GPS port against log.txt and the exchange journal"};
    std::string sentPath;
    std::string logPath;
    std::string journalPath;
    app.add_option("--sent", sentPath, "the simulator's record of the GPS port (vantrel-sim --sent-log)")->required();
    app.add_option("--log", logPath, "the station's log.txt")->required();
    app.add_option("--exchanges", journalPath, "the station's exchange journal (vantrel-cli ttff --exchange-log)");
    // On --help or bad arguments the macro returns from main with the parser's exit code, before a
    // file is read.
    CLI11_PARSE(app, argc, argv);
    try {
        const std::string sent = ReadFile(sentPath);
        const std::string log = ReadFile(logPath);
        // Without a journal the list is empty, so replies that exchanges took stay in the sent
        // stream.
        const std::vector<ExchangeRead> exchanges =
            journalPath.empty() ? std::vector<ExchangeRead>{} : ExchangeJournal::Parse(ReadFile(journalPath));
        // LogBody returns a view into log, so log must outlive the comparison.
        const AuditFigures figures = StreamAudit::Compare(sent, StreamAudit::LogBody(log), exchanges);
        Print(figures);
        // Unread bytes alone do not fail the audit: unread 200 with the other three at 0 exits 0,
        // while lost 1 exits 1.
        return figures.Clean() ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "vantrel-soak-audit: " << e.what() << '\n';
        return 2;
    }
}
