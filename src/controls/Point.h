#pragma once

namespace vantrel {

// A point in client pixels.
struct Point {
    int x;
    int y;

    bool operator==(const Point&) const = default;
};

} // namespace vantrel
