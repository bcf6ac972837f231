#pragma once
// A report written to a file, its form chosen by the extension: .csv (one
// row per trial, as ttff.csv), .json (everything) or .svg (the chart); and
// the records read back from a .csv or .json.
#include "stats/TtffReport.h"

#include <string>

namespace vantrel {

class TtffReportFile {
public:
    // True for a name ending in .csv, .json or .svg (any case).
    static bool KnownForm(const std::string& path);
    // Throws std::runtime_error when the form is unknown or the file cannot
    // be written.
    static void Write(const std::string& path, const TtffReport& report);
    // A report from a .csv (records only, with these options) or a .json
    // (records and the options it was written with, the figure among them;
    // the given ones win where set). Throws std::runtime_error.
    static TtffReport Read(const std::string& path, const ReportOptions& options);
};

} // namespace vantrel
