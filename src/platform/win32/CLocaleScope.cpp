#include "platform/CLocaleScope.h"

// The C runtime starts in the "C" locale, and nothing in the Windows programs
// sets another (their window host never calls setlocale): numbers are read
// and written in it already.
CLocaleScope::CLocaleScope() = default;

CLocaleScope::~CLocaleScope() = default;
