#pragma once
// Windows: the system's text for an error code (GetLastError), without its
// closing full stop and line end; "error N" when the system has none.
#include <string>

namespace vantrel {

std::string SystemMessage(unsigned long code);

} // namespace vantrel
