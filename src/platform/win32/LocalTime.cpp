#include "platform/LocalTime.h"

namespace vantrel {

std::tm LocalTime::Of(std::time_t moment)
{
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

} // namespace vantrel
