#include "nmea/SentenceText.h"

#include <algorithm>

namespace vantrel {

bool IsSentenceText(std::string_view piece)
{
    if (!piece.empty() && piece.front() == '\n')
        piece.remove_prefix(1);
    if (piece.empty() || piece.front() != '$')
        return false;
    const std::string_view address = piece.substr(1, piece.find_first_of(",*") - 1);
    const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
    return !address.empty() && std::all_of(address.begin(), address.end(), printable) &&
           std::none_of(piece.begin(), piece.end(), IsBinaryByte);
}

} // namespace vantrel
