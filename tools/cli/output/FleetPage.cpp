/*
 * Builds the fleet's status page as one HTML string from a snapshot: a table of stations, a yield
 * chart by station and a TTFF chart by firmware. Html joins the parts in page order, and each part
 * handles its own empty case. The parts share no state, but the class names they write must match
 * the style sheet, which is embedded so that the page needs no other file.
 */
#include "FleetPage.h"

#include "FleetText.h"
#include "HtmlText.h"
#include "SvgBarChart.h"

#include "stats/NumberText.h"

namespace vantrel {

namespace {

// The row classes come from RowClass and the bar classes from the two charts, so a name changed
// there must change here too. The p50 and p95 colours stand twice, for the bars and for the
// legend, and have to stay equal. Only the last column, the failure reason, may wrap.
constexpr const char* kStyle = R"css(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 1.5em; color: #1d2329; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 .2em 0; }
h2 { font-size: 1.15em; margin: 1.4em 0 .4em 0; }
p.summary { margin: 0 0 1em 0; color: #444; }
table { border-collapse: collapse; }
th, td { text-align: left; padding: .3em .8em; border-bottom: 1px solid #d5dae0; vertical-align: top; }
th { background: #eef1f4; font-weight: 600; }
td.number { text-align: right; }
td:not(:last-child) { white-space: nowrap; }
tr.offline td { background: #fde8e6; }
tr.never td { background: #fff3d6; }
td.status { font-weight: 600; }
tr.online td.status { color: #1b7a35; }
tr.offline td.status { color: #b3261e; }
tr.never td.status { color: #8a5a00; }
svg text { font-size: 13px; fill: #1d2329; }
svg text.none { fill: #777; font-style: italic; }
rect.yield { fill: #2f7d4a; }
rect.p50 { fill: #3a6fb0; }
rect.p95 { fill: #c0662b; }
.legend span { display: inline-block; width: .9em; height: .9em; margin: 0 .3em 0 1em; vertical-align: -.1em; }
.legend .p50 { background: #3a6fb0; }
.legend .p95 { background: #c0662b; }
)css";

// The text is escaped here, so callers pass it raw; an empty text shows as a dash. The class goes
// in unescaped and must therefore be a plain literal, or null for a cell without one.
std::string Cell(const std::string& text, const char* cellClass = nullptr)
{
    const std::string shown = text.empty() ? "-" : text;
    return std::string("<td") + (cellClass ? std::string(" class=\"") + cellClass + "\"" : "") + ">" +
           HtmlText::Escape(shown) + "</td>";
}

const char* RowClass(StationStatus::Presence presence)
{
    switch (presence) {
    case StationStatus::Presence::Online: return "online";
    case StationStatus::Presence::Offline: return "offline";
    case StationStatus::Presence::NeverSeen: return "never";
    }
    // Reached only by a value outside the enumerators, which is then shown as offline.
    return "offline";
}

} // namespace

std::string FleetPage::Html(const FleetSnapshot& snapshot, int refreshSeconds)
{
    return Head(refreshSeconds) + "<body>\n<h1>Vantrel fleet</h1>\n<p class=\"summary\">" +
           HtmlText::Escape("At " + snapshot.takenAt + ", today " + snapshot.day + " (UTC). " +
                            FleetText::Counts(snapshot) + "; " + FleetText::Threshold(snapshot) + ".") +
           "</p>\n" + StationTable(snapshot) + YieldChart(snapshot) + TtffChart(snapshot) + "</body>\n</html>\n";
}

std::string FleetPage::Head(int refreshSeconds)
{
    // The policy blocks scripts, images and other loads, and allows just the inline styles that
    // the page uses. Anything added to the page that loads a resource would need a change here.
    std::string head = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                       "style-src 'unsafe-inline'\">\n";
    // Zero or a negative number of seconds gives a page that does not reload itself.
    if (refreshSeconds > 0)
        head += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(refreshSeconds) + "\">\n";
    return head + "<title>Vantrel fleet</title>\n<style>" + kStyle + "</style>\n</head>\n";
}

std::string FleetPage::StationTable(const FleetSnapshot& snapshot)
{
    if (snapshot.stations.empty())
        return "<p>No stations.</p>\n";
    std::string html = "<table id=\"stations\">\n<tr><th>Station</th><th>Status</th><th>State</th><th>Module</th>"
                       "<th>Runs today</th><th>Passed</th><th>First-pass yield</th><th>Last failure</th></tr>\n";
    for (const StationStatus& s : snapshot.stations)
        html += std::string("<tr class=\"") + RowClass(s.presence) + "\">" + Cell(s.station) +
                Cell(FleetText::Status(s), "status") + Cell(s.state) + Cell(s.serial) +
                Cell(std::to_string(s.runsToday), "number") + Cell(std::to_string(s.passedToday), "number") +
                Cell(FleetText::Yield(s), "number") + Cell(s.lastFailureReason) + "</tr>\n";
    return html + "</table>\n";
}

std::string FleetPage::YieldChart(const FleetSnapshot& snapshot)
{
    SvgBarChart chart("First-pass yield today by station", 1.0);
    for (const StationStatus& s : snapshot.stations) {
        SvgBarChart::Row row{s.station, {}, "no module today"};
        // A station without a yield still gets its row, with no bar, so it does not vanish from
        // the chart. The bar takes the fraction and the label the percentage: 0.95 is drawn as
        // 0.95 and labelled "95.0 %".
        if (const auto yield = s.FirstPassYield())
            row.bars.push_back({*yield, NumberText::Fixed(*yield * 100, 1) + " %", "yield"});
        chart.Add(std::move(row));
    }
    return "<h2>First-pass yield today</h2>\n<div id=\"yield\">" + chart.Svg() + "</div>\n";
}

std::string FleetPage::TtffChart(const FleetSnapshot& snapshot)
{
    std::string html = "<h2>TTFF of passed trials by firmware, every day</h2>\n<p class=\"legend\">"
                       "<span class=\"p50\"></span>p50<span class=\"p95\"></span>p95</p>\n<div id=\"ttff\">";
    // The opening text has already begun the div, so this early return has to close it as well.
    if (snapshot.firmwares.empty())
        return html + "<p>No runs.</p></div>\n";
    SvgBarChart chart("TTFF p50 and p95 by firmware", 0);
    for (const FirmwareTtff& f : snapshot.firmwares) {
        SvgBarChart::Row row{FleetText::Firmware(f), {}, "no passed trial"};
        // Both percentiles must be present before either is read; with one missing the firmware
        // keeps a row without bars. The third argument of each bar is its style class, which ties
        // it to the legend's colour.
        if (f.p50 && f.p95) {
            row.bars.push_back({*f.p50, "p50 " + FleetText::Seconds(f.p50), "p50"});
            row.bars.push_back({*f.p95, "p95 " + FleetText::Seconds(f.p95), "p95"});
        }
        chart.Add(std::move(row));
    }
    return html + chart.Svg() + "</div>\n";
}

} // namespace vantrel
