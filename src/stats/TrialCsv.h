#pragma once
// ttff.csv: one trial a row under a header line. Numbers are written in the
// C locale whatever the process locale is; fields that hold a comma, a quote
// or a line end are quoted (RFC 4180). The module's identity is the
// module's own text: its control characters become U+FFFD, so that it keeps
// its row on one line whatever the module sent.
#include "stats/TrialRecord.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace vantrel {

class TrialCsv {
public:
    // The field as a CSV row holds it: in quotes, its quotes doubled, when
    // it has a comma, a quote or a line end; as it is otherwise.
    static std::string Quoted(const std::string& field);
    static std::string Header();
    static std::string Row(const TrialRecord& record);
    // Appends the record to the file, with the header first when the file is
    // new or empty, and a line end first when its last row was cut. False
    // when the file cannot be written.
    static bool Append(const std::string& path, const TrialRecord& record);
    // The records of a CSV with our header (columns by name, in any order;
    // unknown columns are skipped). Throws std::runtime_error naming the
    // file (`name`) and the line of the first row it cannot read.
    static std::vector<TrialRecord> Read(std::istream& in, const std::string& name = "ttff.csv");
    // The same one record at a time, no more than `limit` of them; the
    // number of records read. Given `damaged`, a row that cannot be read
    // (cut short, or a field that holds no value of its column) is skipped
    // and its first line handed to it, rather than thrown.
    static std::size_t ForEach(std::istream& in, const std::string& name,
                               const std::function<void(const TrialRecord&)>& visit,
                               std::size_t limit = SIZE_MAX, const std::function<void(int line)>& damaged = {});
    static std::vector<TrialRecord> ReadFile(const std::string& path);
};

} // namespace vantrel
