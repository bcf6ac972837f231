#pragma once
// A point in client pixels.
struct Point {
    int x;
    int y;

    bool operator==(const Point&) const = default;
};
