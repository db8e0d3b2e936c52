/*
 * Keeps the setup painters in a constant table of captureless functions, so that a run can pick
 * one by index. A row reads nothing until it is called, by which time the records hold the input's
 * bytes.
 */
#include "fuzz/Tavrin/paint/DirectPainters.h"

#include "Tavrin/DisplayData.h"
#include "Tavrin/VelkaGUI/DrawMain.h"

namespace {

// One entry per painter that Paint does not reach yet.
constexpr DirectPainter kPainters[] = {
    // Setup lists and pages.
    VELKA_PAINTER(DrawSetupDisplayList(dc)),
    VELKA_PAINTER(DrawSetupSoundList(dc)),
    VELKA_PAINTER(DrawSetupPhoneList(dc)),
    VELKA_PAINTER(DrawSetupSystemList(dc)),
    VELKA_PAINTER(DrawSetupBrightness(dc)),
    VELKA_PAINTER(DrawSetupMP3Info(dc)),
    VELKA_PAINTER(DrawSetupTone(dc)),
    VELKA_PAINTER(DrawSetupBalanceFader(dc)),
    VELKA_PAINTER(DrawSetupSpeedVolume(dc)),
    VELKA_PAINTER(DrawSetupVoiceVolume(dc)),
    VELKA_PAINTER(DrawSetupPairing(dc)),
    VELKA_PAINTER(DrawPairingPrompt(dc)),
    VELKA_PAINTER(DrawPairingCode(dc)),
    VELKA_PAINTER(DrawPairingDone(dc)),
    VELKA_PAINTER(DrawSetupPhoneEntry(dc)),
    VELKA_PAINTER(DrawRegisteredPhoneList(dc)),
    VELKA_PAINTER(DrawPhoneConnecting(dc)),
    VELKA_PAINTER(DrawPhoneDeleting(dc)),
    VELKA_PAINTER(DrawPhoneDisconnecting(dc)),
    VELKA_PAINTER(DrawSetupPhoneBookDownload(dc)),
    [](CDrawMain& draw, CDC* dc) {
        const int anyKind = g_AudioNormalInfo.SetupA7; // a field no page reads
        // Kinds 0 and 1 are painted whenever this row runs; the third comes unfolded from the
        // record, so values outside those two are tried too.
        for (int kind : { 0, 1, anyKind })
            draw.DrawDownloadProgress(dc, kind);
    },
    VELKA_PAINTER(DrawSetupBluetoothOff(dc)),
    VELKA_PAINTER(DrawBluetoothOffConfirm(dc)),
    VELKA_PAINTER(DrawBluetoothOffDone(dc)),
};

}

// The table is static, so the span stays valid. Row 0 answers to painter number 1, as 0 means the
// dispatcher.
std::span<const DirectPainter> SetupPainters() { return kPainters; }
