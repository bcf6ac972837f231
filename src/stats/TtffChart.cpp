#include "stats/TtffChart.h"

#include "stats/NumberText.h"
#include "stats/SvgWriter.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace vantrel {

namespace {

constexpr double kWidth = 900;
constexpr double kLeft = 60;
constexpr double kRight = 20;
constexpr double kTrialsHeight = 340;
constexpr double kHistogramHeight = 220;
constexpr const char* kColours[] = {"#1f77b4", "#2ca02c", "#9467bd", "#8c564b", "#e377c2", "#17becf"};

// A round step (1, 2 or 5 times a power of ten) giving about five ticks.
double TickStep(double range)
{
    const double raw = std::max(range, 1e-9) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= raw)
            return factor * power;
    }
    return 10 * power;
}

// The line the trials are held against: the verdict's limit, else the
// time limit of the test when the report knows it.
std::optional<double> LimitOf(const TtffReport& report)
{
    if (report.Options().criteria)
        return report.Options().criteria->passTtff;
    const auto& settings = report.Options().settings;
    const auto limit = settings.find("limit");
    if (limit != settings.end() && limit->is_number())
        return limit->get<double>();
    return std::nullopt;
}

// The colour of each start type, by its place among them.
using Colours = std::unordered_map<std::string, std::string>;

Colours ColoursOf(const std::vector<std::string>& types)
{
    Colours colours;
    for (std::size_t i = 0; i < types.size(); ++i)
        colours.emplace(types[i], kColours[i % std::size(kColours)]);
    return colours;
}

std::string ColourOf(const Colours& colours, const std::string& type)
{
    const auto found = colours.find(type);
    return found != colours.end() ? found->second : kColours[0];
}

void YAxis(SvgWriter& svg, double top, double bottom, double maxValue, const std::string& unit)
{
    const double step = TickStep(maxValue);
    for (double value = 0; value <= maxValue + 1e-9; value += step) {
        const double y = bottom - (bottom - top) * value / maxValue;
        svg.Line(kLeft, y, kWidth - kRight, y, R"(stroke="#dddddd")");
        svg.Text(kLeft - 6, y + 4, NumberText::Shortest(value), R"(text-anchor="end")");
    }
    const std::string middle = NumberText::Fixed((top + bottom) / 2, 1);
    svg.Text(14, (top + bottom) / 2, unit, "text-anchor=\"middle\" transform=\"rotate(-90 14 " + middle + ")\"");
    svg.Line(kLeft, top, kLeft, bottom, R"(stroke="black")");
    svg.Line(kLeft, bottom, kWidth - kRight, bottom, R"(stroke="black")");
}

void TrialsPanel(SvgWriter& svg, const TtffReport& report, const std::vector<std::string>& types,
                 const Colours& colours)
{
    const double top = 40;
    const double bottom = kTrialsHeight - 40;
    const TrialFigures& figures = report.Figures();
    const auto limit = LimitOf(report);
    const double maxValue = std::max(limit.value_or(1), figures.MaxTtff()) * 1.1;

    const std::string title =
        report.Figure() == TtffFigure::Wire ? "TTFF per trial, timed on the wire" : "TTFF per trial";
    svg.Text(kWidth / 2, 22, title, R"(text-anchor="middle" font-size="16")");
    YAxis(svg, top, bottom, maxValue, "TTFF (s)");
    const double plotWidth = kWidth - kLeft - kRight;
    const double slot = plotWidth / static_cast<double>(std::max<std::size_t>(figures.Trials(), 1));
    std::size_t i = 0;
    report.ForEachJudged([&](const TrialRecord& r) {
        const double x = kLeft + slot * (static_cast<double>(i++) + 0.5);
        const std::string title = TtffReport::StationOf(r) + ", " + r.startType + ", trial " + std::to_string(r.trial) +
                                  ": " + (r.passed && r.ttff ? NumberText::Shortest(*r.ttff) + " s" : "timeout");
        svg.BeginGroup(title);
        if (r.passed && r.ttff) {
            const double y = bottom - (bottom - top) * *r.ttff / maxValue;
            svg.Circle(x, y, 4, "class=\"trial pass\" fill=\"" + ColourOf(colours, r.startType) + "\"");
        } else {
            const double y = top + 6;
            svg.Line(x - 5, y - 5, x + 5, y + 5, R"(class="trial timeout" stroke="red" stroke-width="2")");
            svg.Line(x - 5, y + 5, x + 5, y - 5, R"(stroke="red" stroke-width="2")");
        }
        svg.EndGroup();
    });
    if (limit) {
        const double y = bottom - (bottom - top) * *limit / maxValue;
        svg.Line(kLeft, y, kWidth - kRight, y, R"(class="limit" stroke="red" stroke-dasharray="6 4")");
        svg.Text(kWidth - kRight - 4, y - 4, "limit " + NumberText::Shortest(*limit) + " s",
                 R"(text-anchor="end" fill="red")");
    }
    svg.Text(kWidth / 2, bottom + 30, "trial (" + std::to_string(figures.Trials()) + " in order; x = timeout)",
             R"(text-anchor="middle")");
    double legendX = kLeft + 10;
    for (const std::string& type : types) {
        svg.Circle(legendX, top + 10, 4, "fill=\"" + ColourOf(colours, type) + "\"");
        svg.Text(legendX + 8, top + 14, type);
        legendX += 110;
    }
}

void HistogramPanel(SvgWriter& svg, double offset, const std::string& type, const std::vector<double>& ttffs,
                    const std::string& colour)
{
    const double top = offset + 40;
    const double bottom = offset + kHistogramHeight - 40;
    svg.Text(kWidth / 2, offset + 22, "TTFF histogram, " + type + " (" + std::to_string(ttffs.size()) +
                  (ttffs.size() == 1 ? " pass)" : " passes)"),
             R"(text-anchor="middle" font-size="14")");
    if (ttffs.empty()) {
        svg.Text(kWidth / 2, (top + bottom) / 2, "no passed trial", R"(text-anchor="middle")");
        return;
    }
    const double low = *std::min_element(ttffs.begin(), ttffs.end());
    const double high = *std::max_element(ttffs.begin(), ttffs.end());
    const std::size_t binCount = high > low ? 10 : 1;
    const double width = high > low ? (high - low) / static_cast<double>(binCount) : 1;
    std::vector<int> counts(binCount, 0);
    for (const double t : ttffs)
        ++counts[std::min(binCount - 1, static_cast<std::size_t>((t - low) / width))];
    const double maxCount = *std::max_element(counts.begin(), counts.end());

    YAxis(svg, top, bottom, maxCount * 1.1, "trials");
    const double binPixels = (kWidth - kLeft - kRight) / static_cast<double>(binCount);
    for (std::size_t b = 0; b < binCount; ++b) {
        const double height = (bottom - top) * counts[b] / (maxCount * 1.1);
        const double x = kLeft + binPixels * static_cast<double>(b);
        const double from = low + width * static_cast<double>(b);
        svg.BeginGroup(NumberText::Fixed(from, 1) + "-" + NumberText::Fixed(from + width, 1) + " s: " +
                       std::to_string(counts[b]));
        svg.Rect(x + 1, bottom - height, binPixels - 2, height, "class=\"bin\" fill=\"" + colour + "\"");
        svg.EndGroup();
        svg.Text(x, bottom + 14, NumberText::Fixed(from, 1), R"(text-anchor="middle" font-size="10")");
    }
    svg.Text(kWidth - kRight, bottom + 14, NumberText::Fixed(low + width * static_cast<double>(binCount), 1),
             R"(text-anchor="middle" font-size="10")");
    svg.Text(kWidth / 2, bottom + 30, "TTFF (s)", R"(text-anchor="middle")");
}

} // namespace

void TtffChart::Write(const TtffReport& report, std::ostream& out)
{
    const std::vector<std::string>& types = report.Figures().StartTypes();
    const Colours colours = ColoursOf(types);
    SvgWriter svg(out, kWidth, kTrialsHeight + kHistogramHeight * static_cast<double>(types.size()));
    TrialsPanel(svg, report, types, colours);
    const std::vector<std::vector<double>> ttffs = report.Figures().PassTtffsPerStartType();
    double offset = kTrialsHeight;
    for (std::size_t i = 0; i < types.size(); ++i) {
        HistogramPanel(svg, offset, types[i], ttffs[i], ColourOf(colours, types[i]));
        offset += kHistogramHeight;
    }
    svg.End();
}

} // namespace vantrel
