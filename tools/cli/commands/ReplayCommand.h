#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <vector>

class CVantrelDlg;

namespace vantrel {

struct ReceiverState;

// "replay [--every read|end] [--chunk lines|bytes:N] [--state] [--workdir DIR] FILE...": feeds
// receiver captures through the window's NMEA intake, as the reading loop would hand it
// what the GPS port delivered, and prints the receiver view as JSON.
//
// A capture is text with one sentence a line; lines that start with '#' are comments.
// Every other line reaches the intake with CR LF at its end, as a receiver sends it,
// whether the file kept the CR or not. The reads are one line each (lines) or N bytes
// each (bytes:N) of that stream; files follow one another in one stream of reads. The
// captures are read and cut as they are replayed (CaptureReads); after each read the
// raw pane is emptied when it holds more than 2000 lines, as the reading loop does, so
// memory does not grow with the captures' size.
//
// The window keeps log.txt and Config.ini in its working directory: a fresh temporary
// directory, removed afterwards, unless --workdir names one (its Config.ini, if any,
// gives the module model).
//
// With --state it prints the receiver's typed state and line counters instead of the
// window's controls.
class ReplayCommand {
public:
    // Adds the subcommand to the application; the object must outlive the parse.
    explicit ReplayCommand(CLI::App& app);

    // {"read", "text", "controls": {"<id>": {...}}, "satellites": [12 x {...}], "fixed",
    // "chip_fix", "chip_ttff", "no_position"}; each control carries "visible" and
    // "enabled" and, by its kind, "text", "text_color", "back_color", "bar_color" and
    // "pos", colours as "#rrggbb" (bar_color null until one is set).
    static nlohmann::json StateAsJson(const CVantrelDlg& dlg, std::size_t read, const std::string& text);
    // {"read", "utc", "utc_time", "date", "utc_date", "latitude", "latitude_hemisphere",
    // "longitude", "longitude_hemisphere", "lat_deg", "lon_deg", "altitude",
    // "altitude_unit", "alt_m", "quality", "no_position", "fixed", "fix_reported",
    // "speed_knots", "speed_kmh", "chip_fix", "chip_ttff", "sats_in_view", "gsa_ids",
    // "gsv_total", "gsv_number", "channels": [12 x {...}], "counts": {"sentences": {...},
    // "checksum_mismatches", "too_short", "unknown", "utc_gaps"}, "systems": [{"system",
    // "in_view", "used", "mean_cn0_dbhz"}...]}; null where no value.
    static nlohmann::json ReceiverStateAsJson(const ReceiverState& state, std::size_t read);

private:
    void Run() const;
    // Feeds the captures' reads to a window working in the current directory and prints;
    // `paths` are the captures' absolute paths, in the order of m_files.
    void Replay(const std::vector<std::string>& paths) const;

    std::string m_every = "end";
    std::string m_chunk = "lines";
    bool m_state = false;
    std::string m_talkers;
    std::string m_model;
    std::string m_workdir;
    std::vector<std::string> m_files;
};

} // namespace vantrel
