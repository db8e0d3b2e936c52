// Empty stand-ins for the setup pages of the display, sound and phone
// categories, so the dispatcher links; the pages' own source replaces this
// file. Until then these pages show the background.
#include "Tavrin/VelkaGUI/DrawMain.h"

void CDrawMain::DrawSetupDisplayList(CDC*) { }
void CDrawMain::DrawSetupSoundList(CDC*) { }
void CDrawMain::DrawSetupPhoneList(CDC*) { }
void CDrawMain::DrawSetupSystemList(CDC*) { }
void CDrawMain::DrawSetupBrightness(CDC*) { }
void CDrawMain::DrawSetupMP3Info(CDC*) { }
void CDrawMain::DrawSetupTone(CDC*) { }
void CDrawMain::DrawSetupBalanceFader(CDC*) { }
void CDrawMain::DrawSetupSpeedVolume(CDC*) { }
void CDrawMain::DrawSetupVoiceVolume(CDC*) { }
void CDrawMain::DrawSetupPairing(CDC*) { }
void CDrawMain::DrawSetupPhoneEntry(CDC*) { }
void CDrawMain::DrawSetupPhoneBookDownload(CDC*) { }
void CDrawMain::DrawSetupBluetoothOff(CDC*) { }
