#pragma once
// The station's string table.
#include <string>

// The string with resource id `id`, or the empty text when there is none.
std::string LoadResString(int id);
