#pragma once
// The choices a setting takes, as messages and help texts name them:
// "a, b or c".
#include <string>
#include <vector>

namespace vantrel {

inline std::string ChoiceText(const std::vector<std::string>& choices)
{
    std::string text;
    for (std::size_t i = 0; i < choices.size(); ++i) {
        if (i > 0)
            text += i + 1 == choices.size() ? " or " : ", ";
        text += choices[i];
    }
    return text;
}

} // namespace vantrel
