#pragma once
// One report of the station's widget probe (VANTREL_UI_PROBE): the windows
// on the screen and their widgets, as the station's Qt layer saw them.
// Rectangles are [x, y, width, height] in Qt's device-independent pixels;
// ScreenCentre turns one into a point of the X screen.
#include "XInput.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vantrel {

class UiSnapshot {
public:
    explicit UiSnapshot(nlohmann::json report) : m_report(std::move(report)) {}

    const nlohmann::json& Report() const { return m_report; }
    // The visible window with this title, or null.
    const nlohmann::json* Window(const std::string& title) const;
    // Whether that window is shown and has the keyboard focus: only then
    // does the window system hand it the operator's input.
    bool Active(const std::string& title) const;
    // The widget of control `id` in that window, or null (also when hidden).
    const nlohmann::json* Control(const std::string& title, int id) const;
    // Its text; empty when it is not there.
    std::string Text(const std::string& title, int id) const;
    // The tool-bar button with this text in that window, or null.
    const nlohmann::json* ToolButton(const std::string& title, const std::string& text) const;
    // The controls of that window that have an id, in the window's order.
    std::vector<const nlohmann::json*> Controls(const std::string& title) const;
    // The lines of a text pane (CR LF, CR and LF each end one).
    std::vector<std::string> Lines(const std::string& title, int id) const;
    // The screen pixel under the centre of rectangle `rect` of that window.
    ScreenPoint ScreenCentre(const std::string& title, const nlohmann::json& rect) const;

private:
    nlohmann::json m_report;
};

// A rectangle of the probe's report.
struct ProbeRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    explicit ProbeRect(const nlohmann::json& r) : x(r.at(0)), y(r.at(1)), w(r.at(2)), h(r.at(3)) {}
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
    bool Empty() const { return w <= 0 || h <= 0; }
    bool Contains(int px, int py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    bool operator==(const ProbeRect&) const = default;
};

} // namespace vantrel
