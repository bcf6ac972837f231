#include "stats/SvgWriter.h"

#include "stats/NumberText.h"
#include "stats/Utf8.h"

namespace vantrel {

namespace {

std::string N(double value)
{
    return NumberText::Fixed(value, 1);
}

} // namespace

SvgWriter::SvgWriter(std::ostream& out, double width, double height) : m_out(out)
{
    m_out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
          << N(width) << "\" height=\"" << N(height) << "\" viewBox=\"0 0 " << N(width) << " " << N(height)
          << "\" font-family=\"sans-serif\" font-size=\"12\">\n"
             "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

void SvgWriter::Line(double x1, double y1, double x2, double y2, const std::string& style)
{
    m_out << "<line x1=\"" + N(x1) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y2) + "\" " + style +
              "/>\n";
}

void SvgWriter::Rect(double x, double y, double width, double height, const std::string& style)
{
    m_out << "<rect x=\"" + N(x) + "\" y=\"" + N(y) + "\" width=\"" + N(width) + "\" height=\"" + N(height) + "\" " +
              style + "/>\n";
}

void SvgWriter::Circle(double cx, double cy, double r, const std::string& style)
{
    m_out << "<circle cx=\"" + N(cx) + "\" cy=\"" + N(cy) + "\" r=\"" + N(r) + "\" " + style + "/>\n";
}

void SvgWriter::Text(double x, double y, const std::string& text, const std::string& style)
{
    m_out << "<text x=\"" + N(x) + "\" y=\"" + N(y) + "\"" + (style.empty() ? "" : " " + style) + ">" +
              Escape(text) + "</text>\n";
}

void SvgWriter::BeginGroup(const std::string& title)
{
    m_out << "<g><title>" + Escape(title) + "</title>\n";
}

void SvgWriter::EndGroup()
{
    m_out << "</g>\n";
}

void SvgWriter::End()
{
    m_out << "</svg>\n";
}

std::string SvgWriter::Escape(const std::string& text)
{
    // A byte that is not UTF-8, or a control character that XML does not
    // allow, becomes U+FFFD: a port or file name of any bytes still makes a
    // document that every reader opens.
    constexpr char32_t kReplacement = 0xFFFD;
    std::string escaped;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8::Character c = Utf8::At(text, at);
        at += c.length;
        switch (c.valid ? c.code : kReplacement) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default:
            const bool allowed = c.valid && (c.code >= 0x20 || c.code == '\t' || c.code == '\n' || c.code == '\r') &&
                                 c.code != 0xFFFE && c.code != 0xFFFF;
            Utf8::Append(escaped, allowed ? c.code : kReplacement);
            break;
        }
    }
    return escaped;
}

} // namespace vantrel
