// The fleet's page from values alone: self-contained (no script, no
// address, a policy that fetches nothing), every stored text escaped, the
// table's rows marked by presence, and both charts.
#include "SampleFleet.h"

#include "FleetPage.h"
#include "HtmlText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace vantrel {
namespace {

using fleet_test::SampleFleet;
using testing::HasSubstr;
using testing::Not;

// pattern is a regular expression, so its special characters would need escaping. The regex has a
// name because the iterators keep a pointer to it while they walk the text.
int Count(const std::string& text, const std::string& pattern)
{
    const std::regex re(pattern);
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(FleetPageTest, NothingIsFetchedOrRun)
{
    const std::string html = FleetPage::Html(SampleFleet());
    // "//" also catches addresses without a scheme, which a browser would complete with the page's
    // own.
    for (const char* outside : {"<script", "http:", "https:", "//", "src=", "href=", "url(", "@import", "<link"})
        EXPECT_THAT(html, Not(HasSubstr(outside))) << outside;
    // default-src 'none' forbids every fetch and would also block the page's own inline styles;
    // the style-src part lets those through.
    EXPECT_THAT(html, HasSubstr("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
                                "style-src 'unsafe-inline'\">"));
    EXPECT_THAT(html, HasSubstr("<meta charset=\"utf-8\">"));
}

TEST(FleetPageTest, StoredTextsAreEscapedEverywhere)
{
    const std::string html = FleetPage::Html(SampleFleet());
    EXPECT_THAT(html, HasSubstr("<td>bench-2&lt;b&gt;</td>"));
    // The escape character of the stored text becomes the four visible characters \x1B, so what
    // follows it is plain text.
    EXPECT_THAT(html, HasSubstr("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;\\x1B[2J"));
    // In the charts' labels and tool tips as in the table.
    EXPECT_EQ(Count(html, "bench-2&lt;b&gt;"), 3);
    EXPECT_THAT(html, Not(HasSubstr("\x1b")));

    // A lone 0xFF byte is not valid UTF-8 and a tab is a control character, so both are written as
    // \x and two hex digits. The two bytes of ü form a valid character and pass through, and a
    // backslash is not doubled.
    const struct {
        const char* text;
        const char* html;
    } cases[] = {{"a&b", "a&amp;b"}, {"<>", "&lt;&gt;"}, {"\"'", "&quot;&#39;"}, {"\xff", "\\xFF"},
                 {"tab\there", "tab\\x09here"}, {"Zürich \\", "Zürich \\"}};
    for (const auto& c : cases)
        EXPECT_EQ(HtmlText::Escape(c.text), c.html) << c.text;
}

TEST(FleetPageTest, RowsAreMarkedByPresence)
{
    const std::string html = FleetPage::Html(SampleFleet());
    // The class on the row and the words in the status cell both come from the station's presence,
    // so the two are checked together.
    EXPECT_THAT(html, HasSubstr("<tr class=\"online\"><td>bench-1</td><td class=\"status\">online</td>"));
    EXPECT_THAT(html, HasSubstr("<tr class=\"offline\"><td>bench-2&lt;b&gt;</td><td class=\"status\">OFFLINE, "
                                "last heartbeat 12 min ago</td>"));
    EXPECT_THAT(html, HasSubstr("<tr class=\"offline\"><td>bench-3</td><td class=\"status\">OFFLINE, no heartbeat"));
    EXPECT_THAT(html, HasSubstr("<tr class=\"never\"><td>bench-4</td><td class=\"status\">NEVER SEEN</td>"));
}

TEST(FleetPageTest, YieldBarsPerStationAndTtffBarsPerFirmware)
{
    const std::string html = FleetPage::Html(SampleFleet());
    // One yield bar: bench-1 alone had modules today; the others say so.
    EXPECT_EQ(Count(html, "<rect class=\"yield\""), 1);
    EXPECT_THAT(html, HasSubstr(">66.7 %</text>"));
    // The other three of the four stations get this text in place of a bar, which keeps "no
    // module" apart from a yield of 0 %.
    EXPECT_EQ(Count(html, ">no module today</text>"), 3);
    // One firmware has passed trials and so gets a bar for each percentile; the one listed as
    // "(not told)" has none and gets a text.
    EXPECT_EQ(Count(html, "<rect class=\"p50\""), 1);
    EXPECT_EQ(Count(html, "<rect class=\"p95\""), 1);
    EXPECT_THAT(html, HasSubstr(">p50 23.5 s</text>"));
    EXPECT_THAT(html, HasSubstr(">p95 27.9 s</text>"));
    EXPECT_THAT(html, HasSubstr(">no passed trial</text>"));
    EXPECT_THAT(html, HasSubstr(">(not told)</text>"));
}

TEST(FleetPageTest, ARewrittenPageAsksTheBrowserToReloadIt)
{
    // Without a second argument the page is written once and must not reload. With 60 the browser
    // is told to reload it after 60 seconds.
    EXPECT_THAT(FleetPage::Html(SampleFleet()), Not(HasSubstr("refresh")));
    EXPECT_THAT(FleetPage::Html(SampleFleet(), 60), HasSubstr("<meta http-equiv=\"refresh\" content=\"60\">"));
}

} // namespace
} // namespace vantrel
