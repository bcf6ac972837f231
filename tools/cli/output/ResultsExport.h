#pragma once
// `vantrel-cli results export`: one row (CSV) or object (JSON) per trial,
// each with its run's fields, written run by run as they are read.
//
// The run's fields come first, named run_*; the trial's follow as ttff.csv
// and the reports name them. An unfinished run's outcome is "UNFINISHED".
// CSV fields are quoted per RFC 4180 (TrialCsv::Quoted); JSON is an array
// of one object a line, with bytes that are not UTF-8 replaced. Texts are
// exported as stored, not escaped: quoting keeps each field whole.
#include "records/TestRun.h"

#include <ostream>

namespace vantrel {

class ResultsExport {
public:
    enum class Format { Csv, Json };

    ResultsExport(std::ostream& out, Format format);
    // Rows for each trial of the run.
    void Add(const vantrel::TestRun& run);
    // Ends the document (JSON's closing bracket).
    void Finish();

private:
    static std::string CsvHeader();
    static std::string CsvRunFields(const vantrel::TestRun& run);
    void AddJson(const vantrel::TestRun& run);

    std::ostream& m_out;
    Format m_format;
    bool m_first = true;
};

} // namespace vantrel
