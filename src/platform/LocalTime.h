#pragma once
// The calendar time of a moment in the local time zone, safe to call from
// any thread (the C library's localtime shares one result between threads).
#include <ctime>

namespace vantrel {

class LocalTime {
public:
    static std::tm Of(std::time_t moment);
};

} // namespace vantrel
