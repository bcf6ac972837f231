#pragma once
// A small writer of SVG documents: shapes and texts in user units, each
// with its own style attributes, written to a stream as they come, in one
// standalone document.
#include <ostream>
#include <string>

namespace vantrel {

class SvgWriter {
public:
    // Writes the document's head; End writes its tail.
    SvgWriter(std::ostream& out, double width, double height);

    // `style` is a list of attributes as they go into the element, e.g.
    // R"(stroke="red" stroke-dasharray="4 2")".
    void Line(double x1, double y1, double x2, double y2, const std::string& style);
    void Rect(double x, double y, double width, double height, const std::string& style);
    void Circle(double cx, double cy, double r, const std::string& style);
    void Text(double x, double y, const std::string& text, const std::string& style = "");
    // Starts and ends a group carrying a title (shown as a tooltip).
    void BeginGroup(const std::string& title);
    void EndGroup();

    void End();

    static std::string Escape(const std::string& text);

private:
    std::ostream& m_out;
};

} // namespace vantrel
