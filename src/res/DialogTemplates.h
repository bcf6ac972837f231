#pragma once
// The station's dialog resources as data.
#include "framework/DialogTemplate.h"

const DialogTemplate& MainDialogTemplate();     // 102
const DialogTemplate& AboutDialogTemplate();    // 100
const DialogTemplate& SettingsDialogTemplate(); // 145
