#include "ReplayCommand.h"

#include "CaptureReads.h"
#include "ReceiverEpoch.h"
#include "TerminalText.h"
#include "WorkingDirectory.h"

#include "framework/CHeadlessHost.h"
#include "platform/RegularFile.h"
#include "platform/TemporaryDirectory.h"
#include "mainwnd/CVantrelDlg.h"
#include "station/LogWriteError.h"
#include "res/resource.h"
#include "settings/ModuleModel.h"
#include "settings/SET.h"
#include "ExistingUtf8File.h"
#include "platform/Utf8Path.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace vantrel {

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

// A capture's absolute path, so that it keeps its meaning once the window
// works in another directory; fails as a read would when it cannot be opened.
std::string CheckedCapturePath(const std::string& file)
{
    std::string error;
    std::FILE* opened = RegularFile::OpenStream(file, "rb", error);
    if (!opened)
        Fail("cannot read " + error);
    std::fclose(opened);
    return AbsoluteUtf8(file);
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
    std::cout << TerminalText::JsonLine(state) << '\n';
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
    command->add_option("--talkers", m_talkers, "talkers the receiver reads: gp (GP alone) or all (every system's)")
        ->check(CLI::IsMember({"gp", "all"}));
    command
        ->add_option("--model", m_model,
                     "judge the capture by this model's rules (its fix qualities, the RX30's chip report): " +
                         ModuleModel::NameList() + " (default: Config.ini's)")
        ->check(CLI::IsMember(ModuleModel::Names()));
    command->add_option("--workdir", m_workdir,
                        "Where the window keeps log.txt and Config.ini (default: a temporary directory, removed)");
    command->add_option("FILE", m_files, "Captures; lines starting with '#' are skipped")
        ->required()
        ->check(ExistingUtf8File());
    command->callback([this] { Run(); });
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
            {"fixed", dlg.Station().Fixed()},
            {"chip_fix", dlg.Station().ChipFix()},
            {"chip_ttff", dlg.Station().ChipTtff()},
            {"no_position", dlg.Station().NoPosition()}};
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
              {"utc_gaps", counts.utcGaps}}},
            // Empty for GP alone.
            {"systems", ReceiverEpoch::SystemsJson(state.constellations)}};
}

void ReplayCommand::Run() const
{
    // The captures are opened by absolute paths, as the window moves to its
    // working directory, so relative paths keep their meaning; each is
    // checked before anything is replayed, so a capture that cannot be read
    // fails the command without output.
    std::vector<std::string> paths;
    for (const std::string& file : m_files)
        paths.push_back(CheckedCapturePath(file));

    try {
        if (!m_workdir.empty()) {
            fs::create_directories(m_workdir);
            const WorkingDirectory inside(m_workdir);
            Replay(paths);
            return;
        }
        const TemporaryDirectory temporary("vantrel-replay");
        const WorkingDirectory inside(temporary.Path());
        Replay(paths);
    } catch (const fs::filesystem_error& e) {
        Fail(std::string("working directory: ") + e.what());
    }
}

void ReplayCommand::Replay(const std::vector<std::string>& paths) const
{
    HeadlessWindow window;
    CVantrelDlg& dlg = window.Dialog();
    if (!m_talkers.empty() || !m_model.empty()) {
        // As an OK of the settings dialog with the box set or cleared, or
        // another model chosen.
        if (!m_talkers.empty())
            dlg.Settings()->m_bAllTalkers = m_talkers == "all" ? 1 : 0;
        if (!m_model.empty())
            dlg.Settings()->m_nModel = ModuleModel::Named(m_model)->index;
        static_cast<SettingsOwner&>(dlg).SettingsAccepted();
    }
    const bool everyRead = m_every == "read";
    const auto print = [&](std::size_t read, const std::string& text) {
        Print(m_state ? ReceiverStateAsJson(dlg.Station().Receiver(), read) : StateAsJson(dlg, read, text));
    };
    std::size_t count = 0;
    std::string last;
    CaptureReads reads(ChunkBytes(m_chunk), [&](const std::string& read) {
        dlg.Station().TakeNmeaRead(read);
        ++count;
        if (everyRead)
            print(count, read);
        else
            last = read;
    });
    try {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            std::string error;
            const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(RegularFile::OpenStream(paths[i], "rb", error),
                                                                       &std::fclose);
            if (!file)
                Fail("cannot read " + error);
            if (!reads.TakeFile(file.get()))
                Fail("cannot read " + m_files[i]);
        }
    } catch (const LogWriteError& e) {
        Fail(e.what());
    }
    if (!everyRead)
        print(count, last);
}

} // namespace vantrel
