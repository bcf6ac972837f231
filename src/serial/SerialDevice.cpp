#include "serial/SerialDevice.h"

#include <algorithm>

namespace vantrel {

namespace {

using std::chrono::milliseconds;

// A per-byte time-out for count bytes. Counts beyond 2^31 are not met in practice; the cap
// only keeps the product in range.
milliseconds ForBytes(milliseconds perByte, std::size_t count)
{
    return perByte * static_cast<std::int64_t>(std::min<std::size_t>(count, std::size_t{1} << 31));
}

} // namespace

std::chrono::steady_clock::time_point SerialDevice::ReadDeadline(std::size_t capacity, milliseconds totalConstant)
{
    return std::chrono::steady_clock::now() + totalConstant + ForBytes(kReadPerByte, capacity);
}

std::chrono::steady_clock::time_point SerialDevice::WriteDeadline(std::size_t count)
{
    return std::chrono::steady_clock::now() + ForBytes(kWritePerByte, count) + kWriteConstant;
}

} // namespace vantrel
