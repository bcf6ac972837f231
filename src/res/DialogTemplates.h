#pragma once
// The station's dialog resources as data.
#include "framework/DialogTemplate.h"

namespace vantrel {

const DialogTemplate& MainDialogTemplate();     // 102
const DialogTemplate& AboutDialogTemplate();    // 100
const DialogTemplate& SettingsDialogTemplate(); // 145
const DialogTemplate& SerialDialogTemplate();   // 146

} // namespace vantrel
