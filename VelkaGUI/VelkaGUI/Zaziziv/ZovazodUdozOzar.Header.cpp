// The status row of the audio area: source title, volume, Bluetooth and call
// icons, the changer's six slots, and at the bottom the play-mode and EQ
// sprites.
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"

#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "platform/Text.h"

namespace {

// Draws the audio area's status row, picking one frame from each multi-frame picture according to
// the current audio record. Every method reads m_pAudioInfo and leaves it unchanged, so they don't
// depend on each other's results. Source title, volume and disc slots turn record values into
// frames through small mappings, while the Bluetooth and call icons are either drawn or left out.
// The frame counts below go to DrawFrame with the chosen frame and have to match the pictures'
// layout.
constexpr int kTitleFrames = 14;
constexpr int kVolumeFrames = 3;
constexpr int kSpeakerFrame = 0;
constexpr int kMaxFrame = 1;
constexpr int kMutedFrame = 2;
constexpr int kVolumeShown = 16;
constexpr int kVolumeMuted = 17;
constexpr int kMaxVolume = 35;
constexpr CZovazodUdozOzar::ScreenFont kVolumeFont { 19, 11, 700 };
constexpr COLORREF kVolumeColour = RGB(46, 49, 146);
constexpr int kBluetoothOn = 224;
constexpr int kDeviceFrames = 18;
constexpr int kPlayModeFrames = 15;
constexpr int kEQModeFrames = 5;

int TitleFrame(int mode, int band)
{
    switch (mode) {
    case kAudioModeCdTrack:
    case kAudioModeCdFilePlay:
    case kAudioModeCdFileList:
        return 0; // CD
    case kAudioModeUsbFilePlay:
    case kAudioModeUsbFileList:
        return 1; // USB
    case kAudioModeAux:
        return 2; // AUX
    case kAudioModeIPodFilePlay:
    case kAudioModeIPodFileList:
    case kAudioModeIPodMenu:
        return 3; // iPod
    case kAudioModeRadio:
        // The band picks the radio title: 2 gives frame 5, 4 gives 6, 6 gives 7, and another band
        // gives -1, just like an unknown mode. Frame 4 is never returned.
        return band == 2 ? 5 : band == 4 ? 6 : band == 6 ? 7 : -1; // AM, FM 1, FM 2
    case kAudioModeSetup:
        return 8; // SETUP
    case kAudioModeTone:
        return 9; // TONE
    case kAudioModePosition:
        return 10; // POS
    case kAudioModeEqualizer:
        return 11; // EQ
    case kAudioModeSurround:
        return 13; // SUR
    case kAudioModePhoneMessage:
    case kAudioModeCall:
    case kAudioModePhoneMenu:
    case kAudioModePhoneList:
    case kAudioModePrivateCall:
    case kAudioModePhoneRegistration:
    case kAudioModePhoneEntry:
        return 12; // BT
    default:
        return -1;
    }
}

}

void CZovazodUdozOzar::DrawSourceTitle(CDC* pDC)
{
    DrawFrame(pDC, IDB_SOURCE_TITLES, g_rcSourceTitleSprite, TitleFrame(m_pAudioInfo->AudioMode, m_pAudioInfo->Band),
        kTitleFrames);
}

void CZovazodUdozOzar::DrawVolume(CDC* pDC)
{
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    // Mute is tested first because it wins over the level: the muted icon appears without a
    // number, whatever Volume holds.
    if (audio.VolumeState == kVolumeMuted) {
        DrawFrame(pDC, IDB_VOLUME_ICONS, g_rcVolumeIcon, kMutedFrame, kVolumeFrames);
        return;
    }
    // States other than 16 and 17 draw neither icon nor number.
    if (audio.VolumeState != kVolumeShown)
        return;
    // At 35 or more the maximum icon stands alone; 34 gives the speaker icon with "34" beside it.
    // A negative level draws nothing.
    if (audio.Volume >= kMaxVolume) {
        DrawFrame(pDC, IDB_VOLUME_ICONS, g_rcVolumeIcon, kMaxFrame, kVolumeFrames);
    } else if (audio.Volume >= 0) {
        DrawFrame(pDC, IDB_VOLUME_ICONS, g_rcVolumeIcon, kSpeakerFrame, kVolumeFrames);
        DrawScreenText(
            pDC, platform::FormatText(u"%d", audio.Volume), g_rcVolumeValue, kVolumeFont, TA_LEFT, kVolumeColour);
    }
}

void CZovazodUdozOzar::DrawPhoneIcons(CDC* pDC)
{
    if (m_pAudioInfo->BtState == kBluetoothOn)
        DrawFrame(pDC, IDB_VELKA_BT_ICON, g_rcBluetoothIcon, 0, 1);
    if (m_pAudioInfo->CallActive == 1)
        DrawFrame(pDC, IDB_CALL_ICON, g_rcCallIcon, 0, 1);
}

// Faint digit for an empty slot, blue for a disc, red for the current disc.
void CZovazodUdozOzar::DrawDeviceIcons(CDC* pDC)
{
    const VuvazidAudioInfo& audio = *m_pAudioInfo;
    if (audio.BackgroundType == 2)
        return;
    for (int i = 0; i < kVuvazidDiscSlots; ++i) {
        int frame = i;
        // The 18 frames are three looks of six digits, and CurrentDiscSlot counts from 1 while i
        // counts from 0. For i = 2 an empty slot uses frame 2, a loaded one frame 8, and the
        // current one (CurrentDiscSlot 3) frame 14. A current slot without a disc keeps the faint
        // look.
        if (audio.DiscPresent[static_cast<std::size_t>(i)] == 1)
            frame = audio.CurrentDiscSlot == i + 1 ? i + 12 : i + 6;
        DrawFrame(pDC, IDB_DEVICE_ICONS, g_rcDeviceIcons[static_cast<std::size_t>(i)], frame, kDeviceFrames);
    }
}

// Play mode 14 of the iPod is its random variant with the disc icon.
void CZovazodUdozOzar::DrawPlayMode(CDC* pDC)
{
    int frame = m_pAudioInfo->PlayMode;
    // Only iPod file play is remapped; in the other modes 14 stays the last of the 15 frames.
    if (m_pAudioInfo->AudioMode == kAudioModeIPodFilePlay && frame == 14)
        frame = 12;
    DrawFrame(pDC, IDB_PLAY_MODES, g_rcPlayModeSprite, frame, kPlayModeFrames);
}

void CZovazodUdozOzar::DrawEQMode(CDC* pDC)
{
    const int preset = m_pAudioInfo->EqPreset;
    // Presets 0 to 4 are their own frames. Anything else falls back to frame 0, so 5 or -1 looks
    // the same as preset 0.
    DrawFrame(pDC, IDB_EQ_MODES, g_rcEQModeSprite, preset >= 0 && preset < kEQModeFrames ? preset : 0, kEQModeFrames);
}
