#pragma once
// A horizontal bar chart as inline SVG: one row per label, one or more bars
// in each (each with its figure written after it), all on one scale from 0
// to the largest value. Labels are cut to fit and kept whole in a tool tip;
// every text is escaped (HtmlText).
#include <string>
#include <vector>

namespace vantrel {

class SvgBarChart {
public:
    struct Bar {
        double value = 0;   // 0 or more; drawn to scale
        std::string text;   // written after the bar ("91.7 %", "4.3 s")
        std::string kind;   // the CSS class that colours it
    };
    struct Row {
        std::string label;
        std::vector<Bar> bars; // none: the row shows `empty` instead
        std::string empty;
    };

    // `title` names the chart for a screen reader; `scale` is the value of a
    // full bar (0: the largest value of the rows).
    SvgBarChart(std::string title, double scale);
    void Add(Row row);
    std::string Svg() const;

private:
    double Scale() const;
    std::string RowSvg(const Row& row, int top, double scale) const;

    std::string m_title;
    double m_scale;
    std::vector<Row> m_rows;
};

} // namespace vantrel
