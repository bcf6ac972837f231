#pragma once
// Which TTFF of a trial the statistics, the verdict and the chart take: the
// one the runner booked on its timer ticks (ttff_s), or the one timed on the
// wire from the end of the restart to the first sentence with a fix.
#include <optional>
#include <string>

namespace vantrel {

enum class TtffFigure { Ticks, Wire };

// "ticks" or "wire".
std::string TtffFigureText(TtffFigure figure);
// The figure named "ticks" or "wire"; none for anything else.
std::optional<TtffFigure> ParseTtffFigure(const std::string& text);

} // namespace vantrel
