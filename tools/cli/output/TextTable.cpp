/*
 * Keeps the cells as given and measures them only in Text, in two passes: the first finds the
 * column widths, the second pads and joins.
 */
#include "TextTable.h"

#include <algorithm>

namespace vantrel {

TextTable::TextTable(std::vector<std::string> header)
{
    m_rows.push_back(std::move(header));
}

void TextTable::Add(std::vector<std::string> row)
{
    m_rows.push_back(std::move(row));
}

std::size_t TextTable::WidthOf(const std::string& cell)
{
    // Continuation bytes (10xxxxxx) start no character.
    return static_cast<std::size_t>(
        std::count_if(cell.begin(), cell.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}

std::string TextTable::Text() const
{
    std::vector<std::size_t> widths;
    for (const auto& row : m_rows) {
        // Rows may differ in length: the list grows to the longest row, and a new column starts at
        // width 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], WidthOf(row[i]));
    }
    std::string text;
    for (const auto& row : m_rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                line += "  ";
            line += row[i] + std::string(widths[i] - WidthOf(row[i]), ' ');
        }
        // A line of nothing but spaces gives npos, and npos + 1 wraps to 0, so the whole line is
        // erased.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

} // namespace vantrel
