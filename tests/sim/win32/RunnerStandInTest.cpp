// vantrel-sim on Windows, under wine: the runner stand-in as the station
// starts it, copied as Bat\gps50.exe into a fresh working directory with a
// configuration that names COM41. The test reads COM42, the other end of the
// pseudo-terminals that scripts/windows joins and links as COM ports.
//
// Timing: the machine is shared and loaded, and wine adds its own latency;
// the bounds leave many seconds where a run needs well under one.
#include "station/CRunnerProcess.h"
#include "serial/CMySerial.h"
#include "sim/NmeaCheck.h"
#include "support/ProgramRun.h"
#include "support/ScopedWorkDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using vantrel::simtest::NmeaCheck;
using vantrel::ProgramRun;
using vantrel::RunProgram;
using vantrel::ScopedWorkDir;

namespace {

using Clock = std::chrono::steady_clock;

// Made absolute while the working directory is still the build's.
const std::filesystem::path kSim = std::filesystem::absolute(VANTREL_SIM_EXE);

void WriteConfig(const std::filesystem::path& path, const std::string& nmeaPort)
{
    // Ten times the chip's clock and a hot start of two of its seconds: the
    // fix comes a fifth of a second after the start.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\r\n<glgps>\r\n[CONFIG]\r\n"
                        << "acPortName=\"COM3\"\r\n"
                        << "acNmeaPort=\"" << nmeaPort << ":115200\"\r\n"
                        << "TimeScale=\"10\"\r\nTtffHot=\"2\"\r\n</glgps>\r\n";
}

// Runs a program to its end; its output goes to a file, never a pipe:
// wine's services would inherit a pipe and hold it open.
ProgramRun RunToEnd(const std::string& program, const std::vector<std::string>& args)
{
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    return RunProgram(program, words, {}, 60s);
}

class RunnerStandInTest : public ::testing::Test {
protected:
    RunnerStandInTest()
    {
        std::filesystem::create_directory("Bat");
        std::filesystem::copy_file(kSim, "Bat/gps50.exe");
        std::filesystem::copy_file(kSim, "Bat/gps51.exe");
        std::filesystem::copy_file(kSim, "vantrel-sim.exe");
        WriteConfig("Bat/gpsconfig50.xml", "COM41");
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_station.Open("COM42", 115200)) << "COM42: " << m_station.LastOpenError()
                                                     << " (scripts/windows links COM41 and COM42)";
    }

    // The first whole sentence on COM42 for which `match` holds; none when
    // none came within the bound.
    std::optional<std::string> WaitFor(const std::function<bool(const std::string&)>& match)
    {
        const auto end = Clock::now() + 20s;
        while (Clock::now() < end) {
            for (auto eol = m_received.find("\r\n"); eol != std::string::npos; eol = m_received.find("\r\n")) {
                const std::string sentence = m_received.substr(0, eol);
                m_received.erase(0, eol + 2);
                if (match(sentence))
                    return sentence;
            }
            m_received += m_station.ReadText();
        }
        return std::nullopt;
    }

    ScopedWorkDir m_dir;
    CMySerial m_station;
    std::string m_received;
};

TEST_F(RunnerStandInTest, WritesTheChipsEpochsOnItsPortUntilTheStationStopsIt)
{
    const struct {
        const char* program;
        std::vector<std::string> args;
    } rows[] = {
        {"Bat\\gps50.exe", {"Bat\\gpsconfig50.xml", "Hot_Starts"}},
        // Normal operation resumes tracking as a hot start does.
        {"Bat\\gps51.exe", {"Bat\\gpsconfig50.xml", "Periodic"}},
        {"vantrel-sim.exe", {"runner", "Bat\\gpsconfig50.xml", "Hot_Starts"}},
    };
    CRunnerProcess runner;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.program);
        m_received.clear();
        ASSERT_TRUE(runner.Start(row.program, row.args)) << runner.LastError();
        const auto noFix = WaitFor([](const std::string& s) {
            return NmeaCheck::ChecksumOk(s) && NmeaCheck::IsGga(s) && NmeaCheck::GgaQuality(s) == 0;
        });
        ASSERT_TRUE(noFix) << "no epoch without a fix on COM42";
        const auto report = WaitFor([](const std::string& s) { return s.rfind("$PGLOR,FIX,", 0) == 0; });
        ASSERT_TRUE(report) << "no fix report on COM42";
        EXPECT_TRUE(NmeaCheck::ChecksumOk(*report)) << *report;
        EXPECT_TRUE(WaitFor([](const std::string& s) { return NmeaCheck::IsGga(s) && NmeaCheck::GgaQuality(s) > 0; }));

        // The stand-in holds its port as the station's programs do.
        CMySerial second;
        EXPECT_FALSE(second.Open("COM41", 115200));
        EXPECT_EQ(second.LastOpenErrno(), EBUSY);
        runner.Stop();
        EXPECT_TRUE(second.Open("COM41", 115200)) << "COM41 is not free after the stop: " << second.LastOpenError();
    }
}

TEST_F(RunnerStandInTest, WhatCannotRunOnWindowsEndsWithTheReason)
{
    WriteConfig("Bat/gpsconfig51.xml", "COM199");
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* reason;
    } rows[] = {
        {"vantrel-sim.exe", {}, "need pseudo-terminals and run on Linux"},
        {"vantrel-sim.exe", {"pair", "--count", "1"}, "need pseudo-terminals and run on Linux"},
        {"Bat\\gps50.exe", {"Bat\\missing.xml", "Hot_Starts"}, "configuration file Bat\\missing.xml cannot be read"},
        {"Bat\\gps51.exe", {"Bat\\gpsconfig51.xml", "Hot_Starts"}, "NMEA port COM199 cannot be opened"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.program) + (row.args.empty() ? "" : " " + row.args.front()));
        const ProgramRun ended = RunToEnd(row.program, row.args);
        EXPECT_EQ(ended.status, 2);
        EXPECT_NE(ended.output.find(row.reason), std::string::npos) << ended.output;
    }
}

} // namespace
