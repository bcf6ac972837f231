/*
 * Builds a horizontal bar chart as one SVG string. Rows are gathered by Add, and Svg then stacks
 * them from top to bottom, with the label on the left, the bars beside it and each bar's figure
 * after its end. All bars share one scale, so their lengths can be compared across rows. Callers
 * pass plain text, since it is escaped as it enters the markup.
 */
#include "SvgBarChart.h"

#include "HtmlText.h"

#include "stats/NumberText.h"

#include <algorithm>

namespace vantrel {

namespace {

// In SVG units: 720 less 200 for labels and 90 for figures leaves 430 for the longest bar.
constexpr int kWidth = 720;
constexpr int kLabelWidth = 200;
constexpr int kFigureWidth = 90;
constexpr int kBarHeight = 16;
constexpr int kRowGap = 10;
// About as many characters as the label column holds at the chart's font.
constexpr std::size_t kLabelCharacters = 26;

// The label cut to kLabelCharacters UTF-8 characters, with an ellipsis.
std::string Cut(const std::string& label)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // Continuation bytes of a UTF-8 character are not counted, so the cut falls at the start
        // of the 27th character and does not split one. A label of exactly 26 is returned whole.
        if ((static_cast<unsigned char>(label[i]) & 0xc0) == 0x80)
            continue;
        if (++characters > kLabelCharacters)
            return label.substr(0, i) + "\u2026";
    }
    return label;
}

std::string Number(double value)
{
    return NumberText::Fixed(value, 1);
}

} // namespace

SvgBarChart::SvgBarChart(std::string title, double scale) : m_title(std::move(title)), m_scale(scale) {}

void SvgBarChart::Add(Row row)
{
    m_rows.push_back(std::move(row));
}

double SvgBarChart::Scale() const
{
    // A positive scale from the constructor wins over the data; otherwise the largest bar fills
    // the width.
    if (m_scale > 0)
        return m_scale;
    double largest = 0;
    for (const Row& row : m_rows)
        for (const Bar& bar : row.bars)
            largest = std::max(largest, bar.value);
    // With no bars, or none above 0, a scale of 1 keeps RowSvg from dividing by zero.
    return largest > 0 ? largest : 1;
}

std::string SvgBarChart::Svg() const
{
    const double scale = Scale();
    // The running offset ends up as the height of the drawing, which is why the rows are rendered
    // before the svg tag is written. Rows of one and two bars take it from 10 to 36 to 78.
    int top = kRowGap;
    std::string rows;
    for (const Row& row : m_rows) {
        rows += RowSvg(row, top, scale);
        top += static_cast<int>(std::max<std::size_t>(row.bars.size(), 1)) * kBarHeight + kRowGap;
    }
    return "<svg role=\"img\" width=\"" + std::to_string(kWidth) +
           "\" height=\"" + std::to_string(top) + "\" viewBox=\"0 0 " + std::to_string(kWidth) + " " +
           std::to_string(top) + "\"><title>" + HtmlText::Escape(m_title) + "</title>" + rows + "</svg>\n";
}

std::string SvgBarChart::RowSvg(const Row& row, int top, double scale) const
{
    // A row without bars still takes the height of one, to hold its `empty` text. Svg steps by the
    // same formula, and the two must agree or rows would overlap.
    const int rowHeight = static_cast<int>(std::max<std::size_t>(row.bars.size(), 1)) * kBarHeight;
    // The title carries the full label where the visible text may be shortened. The label is cut
    // before it is escaped, so that a character reference is not cut in half.
    std::string svg = "<g class=\"row\"><title>" + HtmlText::Escape(row.label) + "</title><text class=\"label\" x=\"" +
                      std::to_string(kLabelWidth - 8) + "\" y=\"" + std::to_string(top + rowHeight / 2 + 5) +
                      "\" text-anchor=\"end\">" + HtmlText::Escape(Cut(row.label)) + "</text>";
    if (row.bars.empty())
        svg += "<text class=\"none\" x=\"" + std::to_string(kLabelWidth) + "\" y=\"" +
               std::to_string(top + rowHeight / 2 + 5) + "\">" + HtmlText::Escape(row.empty) + "</text>";
    const double room = kWidth - kLabelWidth - kFigureWidth;
    for (std::size_t i = 0; i < row.bars.size(); ++i) {
        const Bar& bar = row.bars[i];
        // A value above the scale stops at full length and a negative one gets none, so the figure
        // stays in its own space. With 50 on a scale of 100 the bar is 215.0 long and its figure
        // starts at 421.0.
        const double length = std::clamp(bar.value / scale, 0.0, 1.0) * room;
        const int y = top + static_cast<int>(i) * kBarHeight;
        svg += "<rect class=\"" + HtmlText::Escape(bar.kind) + "\" x=\"" + std::to_string(kLabelWidth) + "\" y=\"" +
               std::to_string(y + 2) + "\" width=\"" + Number(length) + "\" height=\"" +
               std::to_string(kBarHeight - 4) + "\"/><text class=\"figure\" x=\"" +
               Number(kLabelWidth + length + 6) + "\" y=\"" + std::to_string(y + kBarHeight - 4) + "\">" +
               HtmlText::Escape(bar.text) + "</text>";
    }
    return svg + "</g>";
}

} // namespace vantrel
