#include "XInput.h"

#include "ChildProcess.h"

#include <stdexcept>

namespace {

// xdotool ends within milliseconds; a stalled X server is a failure.
constexpr auto kBound = std::chrono::seconds(20);

} // namespace

std::vector<std::string> XInput::ClickWords(ScreenPoint at, int repeat)
{
    // --sync: the pointer is there before the button goes down.
    return {"mousemove", "--sync", std::to_string(at.x), std::to_string(at.y),
            "click",     "--repeat", std::to_string(repeat), "1"};
}

void XInput::Click(ScreenPoint at) const
{
    Run(ClickWords(at, 1));
}

void XInput::ClickBoth(ScreenPoint first, ScreenPoint second) const
{
    std::vector<std::string> words = ClickWords(first, 1);
    const std::vector<std::string> more = ClickWords(second, 1);
    words.insert(words.end(), more.begin(), more.end());
    Run(words);
}

void XInput::DoubleClick(ScreenPoint at) const
{
    Run(ClickWords(at, 2));
}

void XInput::Type(const std::string& text) const
{
    Run({"type", "--delay", "30", text});
}

void XInput::Key(const std::string& keys) const
{
    Run({"key", keys});
}

void XInput::Run(const std::vector<std::string>& words) const
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), words.begin(), words.end());
    ChildProcess::Setup setup;
    setup.env["DISPLAY"] = m_display;
    if (RunToEnd(argv, setup, kBound) != 0)
        throw std::runtime_error("xdotool " + words.front() + " failed on display " + m_display);
}
