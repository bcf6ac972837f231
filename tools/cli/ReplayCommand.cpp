#include "ReplayCommand.h"

#include "TemporaryDirectory.h"
#include "WorkingDirectory.h"

#include "framework/CHeadlessHost.h"
#include "mainwnd/CVantrelDlg.h"
#include "mainwnd/LogWriteError.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kBytesPrefix = "bytes:";

// CLI11 ends the program with a RuntimeError's code without printing it.
[[noreturn]] void Fail(const std::string& message)
{
    std::cerr << "replay: " << message << '\n';
    throw CLI::RuntimeError(1);
}

// The read size of "bytes:N", 0 for "lines"; throws on anything else.
std::size_t ChunkBytes(const std::string& chunk)
{
    if (chunk == "lines")
        return 0;
    const std::string prefix = kBytesPrefix;
    if (chunk.rfind(prefix, 0) == 0) {
        const std::string number = chunk.substr(prefix.size());
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string::npos) {
            const unsigned long long bytes = std::stoull(number);
            if (bytes > 0)
                return static_cast<std::size_t>(bytes);
        }
    }
    throw std::invalid_argument("must be 'lines' or 'bytes:N' with N >= 1");
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Fail("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string Colour(COLORREF colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

bool HasText(ControlKind kind)
{
    switch (kind) {
    case ControlKind::ProgressH:
    case ControlKind::ProgressV:
    case ControlKind::SkyView:
    case ControlKind::Icon:
        return false;
    default:
        return true;
    }
}

nlohmann::json Optional(const std::optional<double>& value)
{
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

nlohmann::json ControlAsJson(const ControlState& state)
{
    nlohmann::json control = {{"visible", state.visible}, {"enabled", state.enabled}};
    if (HasText(state.kind))
        control["text"] = state.text;
    if (state.kind == ControlKind::ColorStatic)
        control["text_color"] = Colour(state.textColor);
    if (state.kind == ControlKind::ColorStatic || state.kind == ControlKind::RichEdit)
        control["back_color"] = Colour(state.backColor);
    if (state.kind == ControlKind::ProgressH || state.kind == ControlKind::ProgressV) {
        control["bar_color"] = state.hasBarColor ? nlohmann::json(Colour(state.barColor)) : nlohmann::json();
        control["pos"] = state.pos;
    }
    return control;
}

// The main window without a screen, created as the host creates it and destroyed
// (settings saved, log closed) with the object.
class HeadlessWindow {
public:
    HeadlessWindow() : m_dlg(m_host)
    {
        m_dlg.CreateControls();
        m_dlg.InitDialog();
    }
    ~HeadlessWindow() { m_dlg.DestroyWindow(); }
    HeadlessWindow(const HeadlessWindow&) = delete;
    HeadlessWindow& operator=(const HeadlessWindow&) = delete;
    CVantrelDlg& Dialog() { return m_dlg; }

private:
    CHeadlessHost m_host;
    CVantrelDlg m_dlg;
};

void Print(const nlohmann::json& state)
{
    // Captures may hold bytes that are not UTF-8; they show as U+FFFD.
    std::cout << state.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

} // namespace

ReplayCommand::ReplayCommand(CLI::App& app)
{
    CLI::App* command = app.add_subcommand(
        "replay", "Feed receiver captures through the NMEA intake and print the receiver view as JSON");
    command->add_option("--every", m_every, "Print the state after every read (JSON Lines) or once at the end")
        ->check(CLI::IsMember({"read", "end"}))
        ->capture_default_str();
    command
        ->add_option("--chunk", m_chunk, "Reads of one capture line each, or of N bytes each (bytes:N)")
        ->check(CLI::Validator(
            [](std::string& value) {
                try {
                    ChunkBytes(value);
                    return std::string();
                } catch (const std::invalid_argument& e) {
                    return std::string(e.what());
                }
            },
            "lines|bytes:N"))
        ->capture_default_str();
    command->add_flag("--state", m_state, "Print the receiver's decoded values and line counters");
    command->add_option("--workdir", m_workdir,
                        "Where the window keeps log.txt and Config.ini (default: a temporary directory, removed)");
    command->add_option("FILE", m_files, "Captures; lines starting with '#' are skipped")
        ->required()
        ->check(CLI::ExistingFile);
    command->callback([this] { Run(); });
}

std::vector<std::string> ReplayCommand::CaptureReads(const std::string& capture, std::size_t bytes)
{
    std::string stream;
    std::vector<std::string> reads;
    std::size_t start = 0;
    while (start < capture.size()) {
        std::size_t end = capture.find('\n', start);
        if (end == std::string::npos)
            end = capture.size();
        std::string line = capture.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.front() == '#')
            continue;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line += "\r\n";
        if (bytes == 0)
            reads.push_back(std::move(line));
        else
            stream += line;
    }
    for (std::size_t at = 0; at < stream.size(); at += bytes)
        reads.push_back(stream.substr(at, bytes));
    return reads;
}

nlohmann::json ReplayCommand::StateAsJson(const CVantrelDlg& dlg, std::size_t read, const std::string& text)
{
    nlohmann::json controls = nlohmann::json::object();
    for (const int id : dlg.ControlIds()) {
        if (const auto state = dlg.Snapshot(id))
            controls[std::to_string(id)] = ControlAsJson(*state);
    }
    nlohmann::json satellites = nlohmann::json::array();
    for (const SatChannel& channel : dlg.SatelliteTable()) {
        satellites.push_back({{"prn", channel.prn},
                              {"elevation", channel.elevation},
                              {"azimuth", channel.azimuth},
                              {"snr", channel.snr},
                              {"used", channel.used}});
    }
    return {{"read", read},
            {"text", text},
            {"controls", controls},
            {"satellites", satellites},
            {"fixed", dlg.m_fixed.load()},
            {"chip_fix", dlg.m_chipFix.load()},
            {"chip_ttff", dlg.m_chipTtff.load()},
            {"no_position", dlg.m_noPosition.load()}};
}

nlohmann::json ReplayCommand::ReceiverStateAsJson(const ReceiverState& state, std::size_t read)
{
    nlohmann::json channels = nlohmann::json::array();
    for (const ReceiverChannel& channel : state.channels) {
        channels.push_back({{"prn", channel.prn},
                            {"elevation", channel.elevation},
                            {"azimuth", channel.azimuth},
                            {"snr", channel.snr},
                            {"used", channel.used}});
    }
    const LineCounts& counts = state.counts;
    const nlohmann::json sentences = {{"PGLOR,FIX", counts.Sentences(SentenceKind::ChipFix)},
                                      {"GGA", counts.Sentences(SentenceKind::Gga)},
                                      {"RMC", counts.Sentences(SentenceKind::Rmc)},
                                      {"GSA", counts.Sentences(SentenceKind::Gsa)},
                                      {"GSV", counts.Sentences(SentenceKind::Gsv)}};
    return {{"read", read},
            {"utc", state.utc},
            {"utc_time", state.utcTime ? nlohmann::json{{"hour", state.utcTime->hour},
                                                        {"minute", state.utcTime->minute},
                                                        {"second", state.utcTime->second}}
                                       : nlohmann::json()},
            {"date", state.date},
            {"utc_date", state.utcDate ? nlohmann::json{{"day", state.utcDate->day},
                                                        {"month", state.utcDate->month},
                                                        {"year", state.utcDate->year}}
                                       : nlohmann::json()},
            {"latitude", state.latitude},
            {"latitude_hemisphere", state.latitudeHemisphere},
            {"longitude", state.longitude},
            {"longitude_hemisphere", state.longitudeHemisphere},
            {"lat_deg", Optional(state.latitudeDeg)},
            {"lon_deg", Optional(state.longitudeDeg)},
            {"altitude", state.altitude},
            {"altitude_unit", state.altitudeUnit},
            {"alt_m", Optional(state.altitudeM)},
            {"quality", state.quality},
            {"no_position", state.noPosition},
            {"fixed", state.fixed},
            {"fix_reported", state.fixReported},
            {"speed_knots", state.speedKnots},
            {"speed_kmh", state.SpeedKmh()},
            {"chip_fix", state.chipFix},
            {"chip_ttff", state.chipTtff},
            {"sats_in_view", state.satsInView},
            {"gsa_ids", state.gsaIds},
            {"gsv_total", state.gsvTotal},
            {"gsv_number", state.gsvNumber},
            {"channels", channels},
            {"counts",
             {{"sentences", sentences},
              {"checksum_mismatches", counts.checksumMismatches},
              {"too_short", counts.tooShort},
              {"unknown", counts.unknown},
              {"utc_gaps", counts.utcGaps}}}};
}

void ReplayCommand::Run() const
{
    // Everything is read before the window moves to its working directory, so
    // relative paths keep their meaning.
    const std::size_t bytes = ChunkBytes(m_chunk);
    std::vector<std::string> reads;
    for (const std::string& file : m_files) {
        for (std::string& read : CaptureReads(ReadWholeFile(file), bytes))
            reads.push_back(std::move(read));
    }

    try {
        if (!m_workdir.empty()) {
            fs::create_directories(m_workdir);
            const WorkingDirectory inside(m_workdir);
            Replay(reads);
            return;
        }
        const TemporaryDirectory temporary("vantrel-replay");
        const WorkingDirectory inside(temporary.Path());
        Replay(reads);
    } catch (const fs::filesystem_error& e) {
        Fail(std::string("working directory: ") + e.what());
    }
}

void ReplayCommand::Replay(const std::vector<std::string>& reads) const
{
    HeadlessWindow window;
    CVantrelDlg& dlg = window.Dialog();
    const bool everyRead = m_every == "read";
    const auto print = [&](std::size_t read, const std::string& text) {
        Print(m_state ? ReceiverStateAsJson(dlg.Receiver(), read) : StateAsJson(dlg, read, text));
    };
    try {
        for (std::size_t i = 0; i < reads.size(); ++i) {
            dlg.TakeNmeaRead(reads[i]);
            if (everyRead)
                print(i + 1, reads[i]);
        }
    } catch (const LogWriteError& e) {
        Fail(e.what());
    }
    if (!everyRead)
        print(reads.size(), reads.empty() ? std::string() : reads.back());
}
