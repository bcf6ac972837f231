#include "stats/TtffReportFile.h"

#include "platform/FileInput.h"
#include "platform/RegularFile.h"
#include "stats/TrialCsv.h"
#include "stats/TtffChart.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

std::string Extension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

bool TtffReportFile::KnownForm(const std::string& path)
{
    const std::string extension = Extension(path);
    return extension == ".csv" || extension == ".json" || extension == ".svg";
}

void TtffReportFile::Write(const std::string& path, const TtffReport& report)
{
    const std::string extension = Extension(path);
    std::string text;
    if (extension == ".csv") {
        text = TrialCsv::Header();
        for (const TrialRecord& record : report.Records())
            text += TrialCsv::Row(record);
    } else if (extension == ".json") {
        // Port names and paths may hold any bytes: those that are not UTF-8
        // become U+FFFD rather than costing the finished test its report.
        text = report.ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    } else if (extension == ".svg") {
        text = TtffChart::Svg(report);
    } else {
        throw std::runtime_error("report " + path + ": the name must end in .csv, .json or .svg");
    }
    std::string error;
    std::FILE* out = RegularFile::OpenStream(path, "wb", error);
    if (!out)
        throw std::runtime_error("cannot write the report " + error);
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fclose(out) != 0 || !written)
        throw std::runtime_error("cannot write the report " + path);
}

TtffReport TtffReportFile::Read(const std::string& path, const ReportOptions& options)
{
    const std::string extension = Extension(path);
    if (extension == ".csv")
        return TtffReport(TrialCsv::ReadFile(path), options);
    if (extension != ".json")
        throw std::runtime_error("input " + path + ": a .csv or .json file is needed");
    FileInput in(path);
    nlohmann::json document;
    try {
        in.Stream() >> document;
    } catch (const nlohmann::json::exception& error) {
        throw std::runtime_error(path + ": " + error.what());
    }
    const TtffReport stored = TtffReport::FromJson(document);
    ReportOptions merged = stored.Options();
    if (options.reference)
        merged.reference = options.reference;
    if (options.criteria)
        merged.criteria = options.criteria;
    if (options.figure)
        merged.figure = options.figure;
    if (!options.stationVersion.empty())
        merged.stationVersion = options.stationVersion;
    return TtffReport(stored.Records(), merged);
}
