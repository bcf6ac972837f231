#include "platform/LocalTime.h"

namespace vantrel {

std::tm LocalTime::Of(std::time_t moment)
{
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

} // namespace vantrel
