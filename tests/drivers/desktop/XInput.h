#pragma once
// The operator's mouse and keyboard on an X display, through xdotool (XTEST):
// the events come from the X server as a person's would, and go through
// the window system's routing to whatever widget it picks.
#include <string>
#include <vector>

namespace vantrel {

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

class XInput {
public:
    explicit XInput(std::string display) : m_display(std::move(display)) {}

    void Click(ScreenPoint at) const;
    // Two clicks in one go, with no pause of our own between them.
    void ClickBoth(ScreenPoint first, ScreenPoint second) const;
    // Types text as key presses into the widget that has the keyboard focus.
    void Type(const std::string& text) const;
    // Presses keys by their X names ("Return", "KP_Enter", "ctrl+a").
    void Key(const std::string& keys) const;

private:
    void Run(const std::vector<std::string>& words) const;
    static std::vector<std::string> ClickWords(ScreenPoint at);

    std::string m_display;
};

} // namespace vantrel
