#pragma once
// A report written to a file, its form chosen by the extension: .csv (one
// row per trial, as ttff.csv), .json (everything) or .svg (the chart); and
// the records read back from a .csv or .json.
#include "stats/TtffReport.h"

#include <functional>
#include <string>

namespace vantrel {

class TtffReportFile {
public:
    // True for a name ending in .csv, .json or .svg (any case).
    static bool KnownForm(const std::string& path);
    // Throws std::runtime_error when the form is unknown or the file cannot
    // be written.
    static void Write(const std::string& path, const TtffReport& report);
    // The first line of a row of a .csv that could not be read.
    using DamagedRow = std::function<void(int line)>;
    // A report from a .csv (records only, with these options) or a .json
    // (records and the options it was written with, the figure among them;
    // the given ones win where set). Throws std::runtime_error; given
    // `damaged`, a damaged row of a .csv is skipped and handed to it once.
    static TtffReport Read(const std::string& path, const ReportOptions& options, const DamagedRow& damaged = {});
};

} // namespace vantrel
