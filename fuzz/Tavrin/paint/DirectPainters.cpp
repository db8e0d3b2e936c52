#include "fuzz/Tavrin/paint/DirectPainters.h"

#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/DrawMain.h"

// One line per painter that Paint does not reach yet.
void PaintDirectly(CDrawMain& draw, CDC* fullScreen)
{
    // Setup lists and pages.
    draw.DrawSetupDisplayList(fullScreen);
    draw.DrawSetupSoundList(fullScreen);
    draw.DrawSetupPhoneList(fullScreen);
    draw.DrawSetupSystemList(fullScreen);
    draw.DrawSetupBrightness(fullScreen);
    draw.DrawSetupMP3Info(fullScreen);
    draw.DrawSetupTone(fullScreen);
    draw.DrawSetupBalanceFader(fullScreen);
    draw.DrawSetupSpeedVolume(fullScreen);
    draw.DrawSetupVoiceVolume(fullScreen);
    draw.DrawSetupPairing(fullScreen);
    draw.DrawPairingPrompt(fullScreen);
    draw.DrawPairingCode(fullScreen);
    draw.DrawPairingDone(fullScreen);
    draw.DrawSetupPhoneEntry(fullScreen);
    draw.DrawRegisteredPhoneList(fullScreen);
    draw.DrawPhoneConnecting(fullScreen);
    draw.DrawPhoneDeleting(fullScreen);
    draw.DrawPhoneDisconnecting(fullScreen);
    draw.DrawSetupPhoneBookDownload(fullScreen);
    const int anyKind = g_AudioNormalInfo.SetupA7; // a field no page reads
    for (int kind : { 0, 1, anyKind })
        draw.DrawDownloadProgress(fullScreen, kind);
    draw.DrawSetupBluetoothOff(fullScreen);
    draw.DrawBluetoothOffConfirm(fullScreen);
    draw.DrawBluetoothOffDone(fullScreen);
}
