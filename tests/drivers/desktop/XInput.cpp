#include "XInput.h"

#include "platform/Process.h"

#include <stdexcept>

namespace vantrel {

namespace {

// xdotool ends within milliseconds; a stalled X server is a failure.
constexpr auto kBound = std::chrono::seconds(20);

} // namespace

std::vector<std::string> XInput::ClickWords(ScreenPoint at)
{
    // The X server takes the motion and the button in the order sent, so
    // the button goes down where the pointer went. (No --sync: it waits for
    // a motion that never comes when the pointer is already there.)
    return {"mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"};
}

void XInput::Click(ScreenPoint at) const
{
    Run(ClickWords(at));
}

void XInput::ClickBoth(ScreenPoint first, ScreenPoint second) const
{
    std::vector<std::string> words = ClickWords(first);
    const std::vector<std::string> more = ClickWords(second);
    words.insert(words.end(), more.begin(), more.end());
    Run(words);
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
    Process::Options options;
    options.environment["DISPLAY"] = m_display;
    options.output = Process::Stream::Null();
    // Killed when it has not ended within the bound.
    Process xdotool("xdotool", argv, options);
    if (xdotool.Wait(kBound) != 0)
        throw std::runtime_error("xdotool " + words.front() + " failed on display " + m_display);
}

} // namespace vantrel
