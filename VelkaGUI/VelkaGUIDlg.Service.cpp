// The service dialog opened by a 3000 ms press on the service corner.
#include "VelkaGUI/VelkaGUIDlg.h"

// FIXME: VelkaGUI: service dialog and the 0xF082 firmware download
void CVelkaGUIDlg::RunServiceDialog() { NoteVelkaCall("RunServiceDialog", -1); }

// FIXME: VelkaGUI: service dialog and the 0xF082 firmware download
void CVelkaGUIDlg::CloseServiceDialog() { }
