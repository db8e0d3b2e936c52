// The head unit's audio reports (link thread). Each copies the record and
// compares it under the record lock and invalidates what changed; display
// changes and broadcasts follow once the lock is released.
#include "VelkaGUI/VelkaGUIDlg.h"

#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"

#include <algorithm>
#include <initializer_list>

namespace {

bool IsOneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Tested before IsMenuScreenMode in OnAudioMode, so a mode that both accepted would get the source
// screen.
bool IsSourceScreenMode(int mode) { return IsMediaAudioMode(mode) || mode == 88; }

bool IsMenuScreenMode(int mode) { return IsOneOf(mode, { 64, 68, 72, 76, 80, 92, 100, 108, 112, 116, 120, 124 }); }

constexpr int kModeNoSource = 172;
constexpr int kModePhoneEntry = 124;
// As the old LcdState this means there is no earlier state to compare with, so OnAudioMode
// broadcasts no change from it.
constexpr int kLcdNone = 255;
constexpr int kLcdOn = 16;

}

// Works in two parts. Under the record lock it copies the report, picks the audio screen and marks
// areas; after the release it sends broadcasts and may bring up the full screen, so neither runs
// with the record locked. An unknown mode returns 0 before the record is touched.
int CVelkaGUIDlg::OnAudioMode(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    int oldLcd = kLcdNone;
    bool modeChanged = false;
    {
        std::lock_guard lock(m_recordLock);
        // A reference to the record itself, not a copy: once m_AudioInfo is assigned, `old` reads
        // the new values. Whatever is needed afterwards has to be saved before that line.
        const VuvazidAudioInfo& old = m_AudioInfo;
        const int oldMode = old.AudioMode;
        const int oldPlayMode = old.PlayMode;
        const int oldMenuItem = old.MenuItem;
        const bool messageChanged = old.MessageText != info->MessageText;
        oldLcd = old.LcdState;
        m_AudioInfo = *info;
        // Leaves with the new record kept, but also skips everything after the block: broadcasts,
        // ShowFull and the update of m_nLastMediaMode.
        if (!m_bDisplayAllowed)
            return 0;
        const int mode = info->AudioMode;
        modeChanged = mode != oldMode;
        // The screen is chosen only on a change of mode. A known mode that fits none of the three
        // tests keeps the screen selected before.
        if (modeChanged) {
            if (IsSourceScreenMode(mode))
                m_Drawing.SelectSourceScreen();
            else if (IsMenuScreenMode(mode))
                m_Drawing.SelectMenuScreen();
            else if (mode == kModeNoSource)
                m_Drawing.SelectOffScreen();
            if (mode != 4)
                m_Drawing.InvalidateSourceTitle();
        }
        if (mode == 88 && messageChanged)
            m_Drawing.InvalidateMessageText();
        // Catches cursor moves within one setup page, where the mode stays the same: in mode 64 a
        // MenuItem going from 21 to 37 marks the panel.
        if (IsOneOf(mode, { 64, 68, 72, 76, 80 }) && info->MenuItem != oldMenuItem)
            m_Drawing.InvalidateSetupPanel();
        if (info->PlayMode != oldPlayMode)
            m_Drawing.InvalidatePlayMode();
        // These modes mark their areas on each report, changed or not, because no old list or
        // button values are compared here. Mode 108 also drops the phone-message flag that
        // OnPhoneStatus sets.
        if (mode == 52) {
            m_Drawing.InvalidateScrollArrows();
            m_Drawing.InvalidateListRows();
        } else if (mode == 108) {
            m_Drawing.ClearPhoneMessage();
            m_Drawing.InvalidatePhoneMenuButtons();
        } else if (mode == 112) {
            m_Drawing.InvalidatePhoneList();
        } else if (mode == 124) {
            m_Drawing.InvalidatePhoneActionButtons();
        }
        m_Drawing.InvalidateEQMode();
    }
    const int mode = info->AudioMode;
    // Going from 255 to 16 sends nothing, from 16 to another value sends 0, and from another value
    // other than 255 to 16 sends 1.
    if (oldLcd != kLcdNone && oldLcd != info->LcdState)
        m_Broadcaster.BroadcastLcdOnOff(info->LcdState == kLcdOn ? 1 : 0);
    // Not tied to modeChanged: a repeated report in one of these modes asks for the full screen
    // again.
    if (IsOneOf(mode, { 88, 92, 100, 116 }))
        ShowFull();
    // Stored before DecideModeBroadcasts is called, so for a media mode the function gets that
    // same mode as the last one too. The value it returns then replaces this.
    if (IsMediaAudioMode(mode))
        m_nLastMediaMode = mode;
    if (modeChanged) {
        const ModeBroadcasts broadcasts = DecideModeBroadcasts(mode, m_nLastMediaMode);
        m_nLastMediaMode = broadcasts.lastMediaMode;
        // A speaker value other than 1 or 0 sends no speaker broadcast, while the aux broadcast
        // goes out on each mode change.
        if (broadcasts.speaker == 1)
            m_Broadcaster.BroadcastSpeakerOn();
        else if (broadcasts.speaker == 0)
            m_Broadcaster.BroadcastSpeakerOff();
        m_Broadcaster.BroadcastAuxOnOff(broadcasts.aux);
    }
    return 1;
}

// The lock is held to the end, since this handler only marks rectangles; the painting comes later
// on the UI thread, which needs the same lock to read the record.
int CVelkaGUIDlg::OnAudioStatus(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    std::lock_guard lock(m_recordLock);
    const int oldVolumeState = m_AudioInfo.VolumeState;
    const int oldPhoneValue = m_AudioInfo.PhoneValue;
    m_AudioInfo = *info;
    if (!m_bDisplayAllowed)
        return 0;
    if (info->VolumeState != oldVolumeState)
        m_Drawing.InvalidateVolume();
    m_Drawing.InvalidateScrollArrows();
    // The phone entry's check mark follows PhoneValue; without this it would
    // stay on the old box until the next mode report.
    if (info->AudioMode == kModePhoneEntry && info->PhoneValue != oldPhoneValue)
        m_Drawing.InvalidatePhoneEntryMarks();
    return 1;
}

int CVelkaGUIDlg::OnSoundSettings(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    std::lock_guard lock(m_recordLock);
    const VuvazidAudioInfo& old = m_AudioInfo;
    const bool eqChanged = old.EqPreset != info->EqPreset;
    const bool volumeChanged = old.Volume != info->Volume;
    // Seven fields share one flag because the setup panel is marked as a whole, whichever of them
    // moved.
    const bool setupChanged = old.AdjustState != info->AdjustState || old.SurroundMode != info->SurroundMode
        || old.Bass != info->Bass || old.Middle != info->Middle || old.Treble != info->Treble
        || old.Fader != info->Fader || old.Balance != info->Balance;
    m_AudioInfo = *info;
    if (!m_bDisplayAllowed)
        return 0;
    if (eqChanged)
        m_Drawing.InvalidateEQMode();
    if (volumeChanged)
        m_Drawing.InvalidateVolume();
    if (setupChanged)
        m_Drawing.InvalidateSetupPanel();
    return 1;
}

int CVelkaGUIDlg::OnDeviceStatus(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    std::lock_guard lock(m_recordLock);
    const VuvazidAudioInfo& old = m_AudioInfo;
    const bool slotsChanged = old.CurrentDiscSlot != info->CurrentDiscSlot || old.DiscPresent != info->DiscPresent;
    const int oldBackgroundType = old.BackgroundType;
    m_AudioInfo = *info;
    if (!m_bDisplayAllowed)
        return 0;
    // The source screen is selected here whatever the audio mode is; OnAudioMode chooses again at
    // the next change of mode.
    if (info->BackgroundType != oldBackgroundType) {
        m_Drawing.SelectSourceScreen();
        m_Drawing.InvalidateKeypadArea();
    }
    if (slotsChanged)
        m_Drawing.InvalidateDeviceIcons();
    return 1;
}

int CVelkaGUIDlg::OnRadioInfo(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    std::lock_guard lock(m_recordLock);
    const VuvazidAudioInfo& old = m_AudioInfo;
    const bool bandChanged = old.Band != info->Band;
    const bool stereoChanged = old.StereoState != info->StereoState;
    const bool cdTimeChanged = old.CdTimeText != info->CdTimeText;
    const bool frequencyChanged = old.FrequencyText != info->FrequencyText;
    const bool statusChanged = old.RadioStatus != info->RadioStatus;
    m_AudioInfo = *info;
    if (!m_bDisplayAllowed)
        return 0;
    if (bandChanged) {
        m_Drawing.InvalidateRadioBand();
        m_Drawing.InvalidateSourceTitle();
    }
    if (stereoChanged)
        m_Drawing.InvalidateStereoLabel();
    // The play-time area serves several time texts, each with its own modes: CdTimeText here in 16
    // and 20, DiscTimeText in 36, FileTimeText in 44. The mode test keeps a text from repainting
    // the area while another one's mode is on.
    if (cdTimeChanged && (info->AudioMode == 16 || info->AudioMode == 20))
        m_Drawing.InvalidatePlayTime();
    if (frequencyChanged) {
        m_Drawing.InvalidateRadioFrequency();
        m_Drawing.InvalidateRadioFrequencyAlt();
    }
    if (statusChanged) {
        m_Drawing.InvalidateBSMLabel();
        m_Drawing.InvalidatePresetChannel();
    }
    return 1;
}

// A complete text arrives whatever the mode.
int CVelkaGUIDlg::OnTextData(const VuvazidAudioInfo* info)
{
    std::lock_guard lock(m_recordLock);
    const bool countersChanged = m_AudioInfo.FileNumber != info->FileNumber || m_AudioInfo.FileCount != info->FileCount;
    m_AudioInfo = *info;
    if (!m_bDisplayAllowed)
        return 0;
    const int mode = info->AudioMode;
    // The mode alone picks the area, and the text itself is not compared, so a repeated text marks
    // it again.
    if (IsOneOf(mode, { 20, 36, 44 })) {
        m_Drawing.InvalidateFileText();
    } else if (IsOneOf(mode, { 28, 40, 48 })) {
        m_Drawing.InvalidateListText();
    } else if (mode == 52) {
        m_Drawing.InvalidateScrollArrows();
        m_Drawing.InvalidateListRows();
    } else if (mode == 120) {
        m_Drawing.InvalidatePIN();
    } else if (mode == 112) {
        m_Drawing.InvalidatePhoneList();
    }
    // Independent of the mode chain above. In mode 16 a FileNumber going from 3 to 4 marks both
    // the track number and the file counter; in mode 44 it marks the counter in addition to the
    // file text.
    if (countersChanged) {
        if (mode == 16)
            m_Drawing.InvalidateTrackNumber();
        m_Drawing.InvalidateFileCounter();
    }
    return 1;
}

int CVelkaGUIDlg::OnDiscTime(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    std::lock_guard lock(m_recordLock);
    const bool timeChanged = m_AudioInfo.DiscTimeText != info->DiscTimeText;
    m_AudioInfo = *info;
    if (!m_bDisplayAllowed)
        return 0;
    // In another mode the new time is still in the record, ready for the paint that follows a
    // switch to mode 36.
    if (timeChanged && info->AudioMode == 36)
        m_Drawing.InvalidatePlayTime();
    return 1;
}

int CVelkaGUIDlg::OnFileTime(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    std::lock_guard lock(m_recordLock);
    const bool timeChanged = m_AudioInfo.FileTimeText != info->FileTimeText;
    const bool stateChanged = m_AudioInfo.FilePlayState != info->FilePlayState;
    m_AudioInfo = *info;
    if (!m_bDisplayAllowed)
        return 0;
    // Time and play state are marked separately, so a running clock does not repaint the pause
    // text.
    if (info->AudioMode == 44) {
        if (timeChanged)
            m_Drawing.InvalidatePlayTime();
        if (stateChanged)
            m_Drawing.InvalidatePauseText();
    }
    return 1;
}

int CVelkaGUIDlg::OnPhoneStatus(const VuvazidAudioInfo* info)
{
    if (!IsKnownAudioMode(info->AudioMode))
        return 0;
    bool show = false;
    {
        std::lock_guard lock(m_recordLock);
        const VuvazidAudioInfo& old = m_AudioInfo;
        const bool textChanged = old.PhoneText != info->PhoneText;
        const bool btChanged = old.BtState != info->BtState;
        const bool callChanged = old.CallActive != info->CallActive;
        m_AudioInfo = *info;
        if (!m_bDisplayAllowed)
            return 0;
        // Only a changed text counts: repeating the same one neither sets the flag again nor
        // brings up the full screen. The flag stays set until OnAudioMode handles a report in mode
        // 108.
        if (IsOneOf(info->AudioMode, { 120, 92, 100 }) && textChanged) {
            m_Drawing.SetPhoneMessage();
            m_Drawing.InvalidatePhoneText();
            show = true;
        }
        if (btChanged)
            m_Drawing.InvalidateBTIcon();
        if (callChanged)
            m_Drawing.InvalidateCallIcon();
    }
    // The full screen comes up after the icons are marked; what it shows is
    // the same either way.
    if (show)
        ShowFull();
    return 1;
}

// Stores the record without checking the mode or marking anything, so its values show only when
// something else causes a paint.
int CVelkaGUIDlg::OnAudioInfo(const VuvazidAudioInfo* info)
{
    std::lock_guard lock(m_recordLock);
    m_AudioInfo = *info;
    return 1;
}
