#include "stats/TtffReportFile.h"

#include "platform/FileInput.h"
#include "platform/RegularFile.h"
#include "stats/TrialCsv.h"
#include "stats/TtffChart.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>

namespace vantrel {

namespace {

std::string Extension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// The records of a .csv, read again from the same open file for each pass
// and no further than the first pass read: trials that the station appends
// meanwhile wait for the next report, and every pass sees the same trials.
// A damaged row is skipped on every pass and told on the first.
TtffReport::RecordSource CsvSource(const std::string& path, const TtffReportFile::DamagedRow& damaged)
{
    auto input = std::make_shared<FileInput>(path);
    auto records = std::make_shared<std::optional<std::size_t>>();
    return [path, input, records, damaged](const TtffReport::RecordVisitor& visit) {
        std::istream& in = input->Stream();
        in.clear();
        in.seekg(0);
        const TtffReportFile::DamagedRow skip = [&](int line) {
            if (!*records)
                damaged(line);
        };
        const std::size_t read =
            TrialCsv::ForEach(in, path, visit, records->value_or(SIZE_MAX), damaged ? skip : TtffReportFile::DamagedRow());
        if (!*records)
            *records = read;
    };
}

void WriteForm(const std::string& extension, const TtffReport& report, std::ostream& out)
{
    if (extension == ".csv") {
        out << TrialCsv::Header();
        report.ForEachRecord([&](const TrialRecord& record) { out << TrialCsv::Row(record); });
    } else if (extension == ".json") {
        // Port names and paths may hold any bytes: those that are not UTF-8
        // become U+FFFD rather than costing the finished test its report.
        report.WriteJson(out);
    } else {
        TtffChart::Write(report, out);
    }
}

} // namespace

bool TtffReportFile::KnownForm(const std::string& path)
{
    const std::string extension = Extension(path);
    return extension == ".csv" || extension == ".json" || extension == ".svg";
}

void TtffReportFile::Write(const std::string& path, const TtffReport& report)
{
    if (!KnownForm(path))
        throw std::runtime_error("report " + path + ": the name must end in .csv, .json or .svg");
    // Judged before the file is opened: a report that cannot be made leaves
    // no empty file behind.
    report.Figures();
    std::string error;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(RegularFile::OpenStream(path, "wb", error), &std::fclose);
    if (!file)
        throw std::runtime_error("cannot write the report " + error);
    bool written = false;
    {
        __gnu_cxx::stdio_filebuf<char> buffer(file.get(), std::ios::out, 64 * 1024);
        std::ostream out(&buffer);
        WriteForm(Extension(path), report, out);
        written = static_cast<bool>(out.flush());
    }
    if (std::fclose(file.release()) != 0 || !written)
        throw std::runtime_error("cannot write the report " + path);
}

TtffReport TtffReportFile::Read(const std::string& path, const ReportOptions& options, const DamagedRow& damaged)
{
    const std::string extension = Extension(path);
    if (extension == ".csv")
        return TtffReport(CsvSource(path, damaged), options);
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
    document = nullptr;
    ReportOptions merged = stored.Options();
    if (options.reference)
        merged.reference = options.reference;
    if (options.criteria)
        merged.criteria = options.criteria;
    if (options.figure)
        merged.figure = options.figure;
    if (!options.stationVersion.empty())
        merged.stationVersion = options.stationVersion;
    return stored.WithOptions(std::move(merged));
}

} // namespace vantrel
