// The main window's dialog template of the overlay programs: a visible
// popup without controls, 470 x 395 dialog units, "MS Sans Serif" 8.
#pragma once

#include "platform/Types.h"

// Makes the template known to the framework under `id`.
void RegisterMainDialogTemplate(UINT id);
