#pragma once

#include <string_view>

namespace vantrel {

// Orders names as people count: runs of digits compare by their value, so ttyUSB2 comes
// before ttyUSB10; everything else compares byte by byte.
class NaturalOrder {
public:
    bool operator()(std::string_view a, std::string_view b) const;
};

} // namespace vantrel
