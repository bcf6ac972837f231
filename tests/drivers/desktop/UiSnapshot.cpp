#include "UiSnapshot.h"

#include <cmath>

namespace vantrel {

const nlohmann::json* UiSnapshot::Window(const std::string& title) const
{
    const auto windows = m_report.find("windows");
    if (windows == m_report.end())
        return nullptr;
    for (const auto& window : *windows)
        if (window.value("title", "") == title)
            return &window;
    return nullptr;
}

bool UiSnapshot::Active(const std::string& title) const
{
    const nlohmann::json* window = Window(title);
    return window && window->value("active", false);
}

const nlohmann::json* UiSnapshot::Control(const std::string& title, int id) const
{
    const nlohmann::json* window = Window(title);
    if (!window)
        return nullptr;
    for (const auto& widget : window->at("widgets"))
        if (widget.value("controlId", -1) == id)
            return &widget;
    return nullptr;
}

std::string UiSnapshot::Text(const std::string& title, int id) const
{
    const nlohmann::json* control = Control(title, id);
    return control ? control->value("text", "") : "";
}

const nlohmann::json* UiSnapshot::ToolButton(const std::string& title, const std::string& text) const
{
    const nlohmann::json* window = Window(title);
    if (!window)
        return nullptr;
    for (const auto& widget : window->at("widgets"))
        if (widget.value("class", "") == "QToolButton" && widget.value("text", "") == text)
            return &widget;
    return nullptr;
}

std::vector<const nlohmann::json*> UiSnapshot::Controls(const std::string& title) const
{
    std::vector<const nlohmann::json*> controls;
    if (const nlohmann::json* window = Window(title))
        for (const auto& widget : window->at("widgets"))
            if (widget.contains("controlId"))
                controls.push_back(&widget);
    return controls;
}

std::vector<std::string> UiSnapshot::Lines(const std::string& title, int id) const
{
    std::vector<std::string> lines;
    std::string line;
    for (const char c : Text(title, id)) {
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

ScreenPoint UiSnapshot::ScreenCentre(const std::string& title, const nlohmann::json& rect) const
{
    const nlohmann::json* window = Window(title);
    const double ratio = window ? window->value("devicePixelRatio", 1.0) : 1.0;
    const ProbeRect r(rect);
    return {static_cast<int>(std::lround((r.x + r.w / 2.0) * ratio)),
            static_cast<int>(std::lround((r.y + r.h / 2.0) * ratio))};
}

} // namespace vantrel
