#include "stats/TtffFigure.h"

namespace vantrel {

std::string TtffFigureText(TtffFigure figure)
{
    return figure == TtffFigure::Wire ? "wire" : "ticks";
}

std::optional<TtffFigure> ParseTtffFigure(const std::string& text)
{
    if (text == "ticks")
        return TtffFigure::Ticks;
    if (text == "wire")
        return TtffFigure::Wire;
    return std::nullopt;
}

} // namespace vantrel
