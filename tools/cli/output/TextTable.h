#pragma once
// Rows of cells under a header line, each column as wide as its widest
// cell (in UTF-8 characters), two spaces apart, for a person to read.
#include <string>
#include <vector>

namespace vantrel {

class TextTable {
public:
    explicit TextTable(std::vector<std::string> header);

    void Add(std::vector<std::string> row);
    // Every line ended by '\n', without trailing spaces.
    std::string Text() const;

private:
    static std::size_t WidthOf(const std::string& cell);

    std::vector<std::vector<std::string>> m_rows; // the header first
};

} // namespace vantrel
