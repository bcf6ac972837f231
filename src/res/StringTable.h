#pragma once
// The station's string table.
#include <string>

namespace vantrel {

// The string with resource id `id`, or the empty text when there is none.
std::string LoadResString(int id);

} // namespace vantrel
