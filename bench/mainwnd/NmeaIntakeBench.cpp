// Throughput of the NMEA intake: the captures of the test data fed to the
// headless window as the reading loop feeds it, through the dialog's locked
// control state, with the log written as in a run. A module at 10 Hz sends
// some 5 KB and 60 sentences a second; the intake must stay far above that.

#include "framework/CHeadlessHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "res/resource.h"
#include "tests/support/ScopedWorkDir.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using vantrel::ScopedWorkDir;

namespace {

const char* const kCaptures[] = {"bn-9015.log", "rgm3800.log", "bu353-glonass.log",
                                 "gp-320fw-2019-04-07-coldboot.log", "quectelLC79D.log"};

// Every capture line as a receiver sends it (CR LF), comments left out.
std::vector<std::string> CaptureLines()
{
    std::vector<std::string> lines;
    for (const char* name : kCaptures) {
        std::ifstream in(std::string(VANTREL_TESTDATA_DIR) + "/nmea/" + name, std::ios::binary);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line.front() != '#')
                lines.push_back(line + "\r\n");
        }
    }
    return lines;
}

std::vector<std::string> Chunks(const std::vector<std::string>& lines, std::size_t size)
{
    std::string stream;
    for (const std::string& line : lines)
        stream += line;
    std::vector<std::string> chunks;
    for (std::size_t at = 0; at < stream.size(); at += size)
        chunks.push_back(stream.substr(at, size));
    return chunks;
}

// The window in a temporary working directory (it writes log.txt and
// Config.ini there), removed afterwards.
class BenchWindow {
public:
    BenchWindow()
    {
        m_dlg.CreateControls();
        m_dlg.InitDialog();
    }
    ~BenchWindow()
    {
        m_dlg.DestroyWindow();
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
    CVantrelDlg& Dlg() { return m_dlg; }

private:
    ScopedWorkDir m_workDir;
    CHeadlessHost m_host;
    CVantrelDlg m_dlg{m_host};
};

void Feed(benchmark::State& state, const std::vector<std::string>& reads, std::size_t sentences)
{
    BenchWindow window;
    std::size_t bytes = 0;
    for (const std::string& read : reads)
        bytes += read.size();
    for (auto _ : state) {
        // The reading loop empties the raw pane now and then; so does each pass.
        window.Dlg().SetDlgItemText(IDC_RAW, "");
        for (const std::string& read : reads)
            window.Dlg().Station().TakeNmeaRead(read);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(state.iterations() * sentences),
                                                       benchmark::Counter::kIsRate);
}

void IntakeCaptures(benchmark::State& state)
{
    const std::vector<std::string> lines = CaptureLines();
    std::size_t sentences = 0;
    for (const std::string& line : lines)
        sentences += static_cast<std::size_t>(std::count(line.begin(), line.end(), '$'));
    const std::size_t chunk = static_cast<std::size_t>(state.range(0));
    Feed(state, chunk == 0 ? lines : Chunks(lines, chunk), sentences);
}
// 0: one read per line; otherwise reads of that many bytes (2048 is the
// port's largest read).
BENCHMARK(IntakeCaptures)->Arg(0)->Arg(64)->Arg(2048)->Unit(benchmark::kMillisecond);

void IntakeWithoutPosition(benchmark::State& state)
{
    // A cold start: no position yet, so every piece but GSV blanks the
    // satellite display (60 sky view refreshes each).
    const std::vector<std::string> cycle = {
        "$GPGGA,,,,,,0,00,,,M,,M,,*66\r\n",
        "$GPGSA,A,1,,,,,,,,,,,,,0.0,0.0,0.0*30\r\n",
        "$GPGSV,3,1,11,12,73,067,,30,67,271,39,14,44,267,,09,28,136,*70\r\n",
        "$GPGSV,3,2,11,29,27,200,,02,25,101,,27,23,137,,04,21,055,*77\r\n",
        "$GPGSV,3,3,11,31,18,305,,32,06,331,,20,02,354,*40\r\n",
        "$GPRMC,,V,,,,,,,,,,N*53\r\n",
    };
    Feed(state, cycle, cycle.size());
}
BENCHMARK(IntakeWithoutPosition)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
