#include "stats/TrialCsv.h"

#include "platform/FileInput.h"
#include "platform/RegularFile.h"
#include "stats/NumberText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace vantrel {

namespace {

// "systems" came last, after files of the first twelve were written: rows
// appended to such a file carry one field more, which its header leaves
// unnamed and readers skip. The same holds for the columns of the wire
// timing, the chip's TTFF, the epochs and the checksum errors after it: rows
// appended to a file of 12 or 14 columns carry fields its header does not
// name, and those records read back without them. So too the module's
// identity after those: a file of 19 columns reads and takes rows as before,
// and the ticks' lag after it: files of 21 columns too.
constexpr std::array<const char*, 22> kColumns = {
    "trial", "start_type", "model", "port", "result", "ttff_s", "chip_report",
    "time", "avg_cn0_dbhz", "used_sats", "lat_deg", "lon_deg", "alt_m", "systems",
    "wire_ttff_ms", "no_fix_ms", "chip_ttff_s", "epochs", "checksum_errors",
    "module_id", "firmware", "ticks_behind_s"};

// "G:9/11/42.1 R:5/6/" : each system's used, in view and mean C/N0.
std::string SystemsText(const std::vector<SystemCount>& systems)
{
    std::string text;
    for (const SystemCount& s : systems) {
        text += (text.empty() ? "" : " ") + std::string(1, s.system) + ":" + std::to_string(s.used) + "/" +
                std::to_string(s.inView) + "/" + (s.meanCn0 ? NumberText::Fixed(*s.meanCn0, 1) : std::string());
    }
    return text;
}

std::optional<SystemCount> ParseSystem(const std::string& word)
{
    int used = 0;
    int inView = 0;
    int consumed = 0;
    char system = 0;
    if (std::sscanf(word.c_str(), "%c:%d/%d/%n", &system, &used, &inView, &consumed) != 3 || consumed == 0)
        return std::nullopt;
    SystemCount count{system, inView, used, std::nullopt};
    if (static_cast<std::size_t>(consumed) < word.size()) {
        count.meanCn0 = NumberText::Parse(word.substr(static_cast<std::size_t>(consumed)));
        if (!count.meanCn0)
            return std::nullopt;
    }
    return count;
}

// The text with each control character (a line end among them) as U+FFFD.
std::string Printable(const std::string& text)
{
    std::string printable;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        printable += byte < 0x20 || byte == 0x7f ? "\xEF\xBF\xBD" : std::string(1, c);
    }
    return printable;
}

std::string Optional(const std::optional<double>& value, int decimals)
{
    return value ? NumberText::Fixed(*value, decimals) : std::string();
}

std::string OptionalCount(const std::optional<int>& value)
{
    return value ? std::to_string(*value) : std::string();
}

// The fields of one record; a quoted field may hold line ends, so a record
// can take more than one line of the stream. False at the end of the stream.
bool ReadFields(std::istream& in, std::vector<std::string>& fields, int& line)
{
    fields.clear();
    std::string field;
    bool quoted = false;
    bool any = false;
    char c;
    while (in.get(c)) {
        any = true;
        if (quoted) {
            if (c == '"') {
                if (in.peek() == '"') {
                    in.get(c);
                    field += '"';
                } else {
                    quoted = false;
                }
            } else {
                if (c == '\n')
                    ++line;
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.push_back(field);
            field.clear();
        } else if (c == '\n') {
            ++line;
            break;
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!any)
        return false;
    fields.push_back(field);
    return true;
}

class RowReader {
public:
    RowReader(const std::string& name, const std::map<std::string, std::size_t>& columns,
              const std::vector<std::string>& fields, int line)
        : m_name(name), m_columns(columns), m_fields(fields), m_line(line)
    {
    }

    std::string Text(const char* name) const
    {
        const auto column = m_columns.find(name);
        return column != m_columns.end() && column->second < m_fields.size() ? m_fields[column->second]
                                                                               : std::string();
    }

    std::optional<double> Number(const char* name) const
    {
        const std::string text = Text(name);
        if (text.empty())
            return std::nullopt;
        const auto value = NumberText::Parse(text);
        if (!value)
            Fail(std::string("column ") + name + " holds no number: " + text);
        return value;
    }

    std::optional<int> Count(const char* name) const
    {
        const auto value = Number(name);
        if (value && (*value < 0 || *value != std::floor(*value) || *value > std::numeric_limits<int>::max()))
            Fail(std::string("column ") + name + " holds no count: " + Text(name));
        return value ? std::optional<int>(static_cast<int>(*value)) : std::nullopt;
    }

    std::size_t Fields() const { return m_fields.size(); }

    [[noreturn]] void Fail(const std::string& why) const
    {
        throw std::runtime_error(m_name + " line " + std::to_string(m_line) + ": " + why);
    }

private:
    const std::string& m_name;
    const std::map<std::string, std::size_t>& m_columns;
    const std::vector<std::string>& m_fields;
    int m_line;
};

TrialRecord ParseRecord(const RowReader& row)
{
    TrialRecord record;
    record.trial = static_cast<int>(row.Number("trial").value_or(0));
    record.startType = row.Text("start_type");
    record.model = row.Text("model");
    record.port = row.Text("port");
    const std::string result = row.Text("result");
    if (result != "pass" && result != "timeout")
        row.Fail("result is neither pass nor timeout: " + result);
    record.passed = result == "pass";
    record.ttff = row.Number("ttff_s");
    if (record.passed && !record.ttff)
        row.Fail("a passed trial without its TTFF");
    record.chipReport = row.Text("chip_report") == "1";
    record.timeOfDay = row.Text("time");
    record.averageCn0 = row.Number("avg_cn0_dbhz");
    record.usedSatellites = static_cast<int>(row.Number("used_sats").value_or(0));
    const auto latitude = row.Number("lat_deg");
    const auto longitude = row.Number("lon_deg");
    if (latitude && longitude)
        record.firstFix = GeoPosition{*latitude, *longitude, row.Number("alt_m")};
    std::istringstream words(row.Text("systems"));
    for (std::string word; words >> word;) {
        const std::optional<SystemCount> system = ParseSystem(word);
        if (!system)
            row.Fail("systems holds no system count: " + word);
        record.systems.push_back(*system);
    }
    record.wireTtffMs = row.Number("wire_ttff_ms");
    record.noFixMs = row.Number("no_fix_ms");
    record.chipTtff = row.Number("chip_ttff_s");
    record.epochs = row.Count("epochs");
    record.checksumErrors = row.Count("checksum_errors");
    record.moduleId = row.Text("module_id");
    record.firmware = row.Text("firmware");
    record.ticksBehindS = row.Number("ticks_behind_s");
    return record;
}

// What a file cut in the middle of its last row (a crash, a power cut) needs
// before the next row: a line end, and a closing quote first when the cut
// fell inside a quoted field. The cut row stays, to be read as damaged; the
// next row keeps a line of its own. Empty for a file that ends in a line end.
std::string EndOfCutRow(std::FILE* file, long long size)
{
    constexpr long long kTail = 64 * 1024;
    const long long from = size > kTail ? size - kTail : 0;
    std::string tail(static_cast<std::size_t>(size - from), '\0');
    if (std::fseek(file, static_cast<long>(from), SEEK_SET) != 0 ||
        std::fread(tail.data(), 1, tail.size(), file) != tail.size() || tail.back() == '\n')
        return std::string();
    const std::size_t lineEnd = tail.rfind('\n');
    const std::string cut = lineEnd == std::string::npos ? tail : tail.substr(lineEnd + 1);
    const bool inQuotes = std::count(cut.begin(), cut.end(), '"') % 2 != 0;
    return std::string(inQuotes ? "\"" : "") + "\n";
}

// The record of a whole row; nothing for a damaged one. Writers only ever
// add columns, so a row with fewer fields than its header names was cut.
std::optional<TrialRecord> ParseOrNothing(const RowReader& row, std::size_t headerColumns)
{
    if (row.Fields() < headerColumns)
        return std::nullopt;
    try {
        return ParseRecord(row);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace

std::string TrialCsv::Quoted(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string TrialCsv::Header()
{
    std::string header;
    for (const char* column : kColumns)
        header += std::string(header.empty() ? "" : ",") + column;
    return header + "\n";
}

std::string TrialCsv::Row(const TrialRecord& r)
{
    const std::array<std::string, kColumns.size()> fields = {
        std::to_string(r.trial),
        Quoted(r.startType),
        Quoted(r.model),
        Quoted(r.port),
        r.passed ? "pass" : "timeout",
        r.ttff ? NumberText::Shortest(*r.ttff) : std::string(),
        r.chipReport ? "1" : "0",
        Quoted(r.timeOfDay),
        Optional(r.averageCn0, 1),
        std::to_string(r.usedSatellites),
        r.firstFix ? NumberText::Fixed(r.firstFix->latitude, 7) : std::string(),
        r.firstFix ? NumberText::Fixed(r.firstFix->longitude, 7) : std::string(),
        r.firstFix ? Optional(r.firstFix->altitude, 2) : std::string(),
        SystemsText(r.systems),
        Optional(r.wireTtffMs, 1),
        Optional(r.noFixMs, 1),
        r.chipTtff ? NumberText::Shortest(*r.chipTtff) : std::string(),
        OptionalCount(r.epochs),
        OptionalCount(r.checksumErrors),
        Quoted(Printable(r.moduleId)),
        Quoted(Printable(r.firmware)),
        Optional(r.ticksBehindS, 3),
    };
    std::string row;
    for (std::size_t i = 0; i < fields.size(); ++i)
        row += (i ? "," : "") + fields[i];
    return row + "\n";
}

bool TrialCsv::Append(const std::string& path, const TrialRecord& record)
{
    // Close-on-exec: the runner may be started on another thread meanwhile.
    std::string error;
    std::FILE* file = RegularFile::OpenStream(path, "a+b", error);
    if (!file)
        return false;
    struct stat info {};
    const bool fresh = fstat(fileno(file), &info) == 0 && info.st_size == 0;
    const std::string text = (fresh ? Header() : EndOfCutRow(file, info.st_size)) + Row(record);
    // A read must be followed by a seek before stdio writes.
    const bool written =
        std::fseek(file, 0, SEEK_END) == 0 && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

std::vector<TrialRecord> TrialCsv::Read(std::istream& in, const std::string& name)
{
    std::vector<TrialRecord> records;
    ForEach(in, name, [&](const TrialRecord& record) { records.push_back(record); });
    return records;
}

std::size_t TrialCsv::ForEach(std::istream& in, const std::string& name,
                              const std::function<void(const TrialRecord&)>& visit, std::size_t limit,
                              const std::function<void(int line)>& damaged)
{
    std::vector<std::string> fields;
    int line = 0;
    if (!ReadFields(in, fields, line))
        return 0;
    std::map<std::string, std::size_t> columns;
    for (std::size_t i = 0; i < fields.size(); ++i)
        columns[fields[i]] = i;
    if (!columns.count("result") || !columns.count("ttff_s"))
        throw std::runtime_error(name + " line 1: not a header of trial records");

    std::size_t count = 0;
    int start = line + 1;
    while (count < limit && ReadFields(in, fields, line)) {
        if (!(fields.size() == 1 && fields[0].empty())) {
            std::optional<TrialRecord> record = damaged ? ParseOrNothing(RowReader(name, columns, fields, start), columns.size())
                                                        : ParseRecord(RowReader(name, columns, fields, start));
            if (record) {
                visit(*record);
                ++count;
            } else {
                damaged(start);
            }
        }
        start = line + 1;
    }
    return count;
}

std::vector<TrialRecord> TrialCsv::ReadFile(const std::string& path)
{
    FileInput in(path);
    return Read(in.Stream(), path);
}

} // namespace vantrel
