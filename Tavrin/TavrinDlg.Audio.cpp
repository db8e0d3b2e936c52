// The head unit's records: the main record with its popup, source and
// indicators, and the radio, play, disc, setup, clock, Bluetooth, text and
// picture records. All run on the bridge's serial thread.
//
// Each handler copies the delivered record once, over its stored copy, under
// the data lock, compares against what was stored and invalidates there, so
// a paint never sees half a record. Showing the overlay, the animation timer
// and the broadcasts come after the lock is released; the library is never
// called with it held.
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/Text.h"

#include <mutex>

namespace {

// Both ends count. The callers that pass two mode constants also rely on the numeric order of
// those constants, so a mode inserted between them joins the range unasked.
bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Used for the text records: in these modes a new text belongs to the track on show and its place
// is redrawn. A mode left out here gets its texts stored but not redrawn by those handlers.
bool IsPlayMode(int mode)
{
    switch (mode) {
    case AUDIO_MODE_CD_PLAY:
    case AUDIO_MODE_MP3CD_PLAY:
    case AUDIO_MODE_MP3CD_PLAY_2:
    case AUDIO_MODE_USB_PLAY:
    case AUDIO_MODE_USB_PLAY_2:
    case AUDIO_MODE_MYMUSIC_PLAY:
    case AUDIO_MODE_IPOD_PLAY:
        return true;
    default:
        return false;
    }
}

// Besides the text records, UpdateScreensLocked asks this: a popup-free main record in a list mode
// redraws the source screen and asks for the overlay even when nothing in it has changed.
bool IsListMode(int mode)
{
    switch (mode) {
    case AUDIO_MODE_CD_LIST:
    case AUDIO_MODE_MP3CD_LIST:
    case AUDIO_MODE_MP3CD_LIST_2:
    case AUDIO_MODE_USB_LIST:
    case AUDIO_MODE_USB_LIST_2:
    case AUDIO_MODE_MYMUSIC_LIST:
    case AUDIO_MODE_IPOD_LIST:
        return true;
    default:
        return false;
    }
}

// The modes that run the loading animation; entering one rearms the animation timer, entering
// another source mode stops it.
bool IsReadingMode(int mode)
{
    return mode == AUDIO_MODE_CD_READING || mode == AUDIO_MODE_CD_LOADING || mode == AUDIO_MODE_USB_READING
        || mode == AUDIO_MODE_IPOD_READING;
}

bool IsRadioMode(int mode) { return InRange(mode, AUDIO_MODE_RADIO, AUDIO_MODE_RADIO_LIST); }
bool IsPhoneMode(int mode) { return InRange(mode, AUDIO_MODE_PHONE_MENU, AUDIO_MODE_PHONE_OUTGOING_CALL); }

// Texts compared as texts, each read within its field.
template <std::size_t N>
bool TextDiffers(const char16_t (*a)[N], const char16_t (*b)[N])
{
    // Passing the arrays by pointer keeps their length in the type, so the comparison is bounded
    // by N and two fields of different sizes do not compile.
    return !platform::SameText(a, b);
}

// A source's screens on the full screen and the bar: from the clock when no
// source was on, else over the previous source.
void ShowSourceScreens(CDrawMain& draw, int oldMode)
{
    if (oldMode == AUDIO_MODE_OFF) {
        draw.ShowSourceScreenFromClock();
        draw.ShowAudioBarSource();
    } else {
        draw.ShowSourceScreen();
        draw.InvalidateButtonBar();
        draw.ShowAudioBarSourceText();
    }
}

// How a play record names its track number and its progress.
enum class PlayKind { IPodOrUSB, MyMusic, Media };

}

// The handlers that ask this drop the record while either gate is closed. The stored copy then
// stays as it was, and the next accepted record is compared against that older state.
BOOL CTavrinDlg::BridgeGatesOpen() const { return IsModuleAccepted() && g_BridgeDll.IsLoaded(); }

// Call it with the data lock released, and pass the mode read while it was held: the auto-hide
// rule then matches the record that caused the call, even if g_AudioNormalInfo has moved on since.
void CTavrinDlg::BringUpAudio(int mode)
{
    if (m_nDisplayType == DISPLAY_FULL)
        ShowFull(0);
    else
        ShowAudioBar(0);
    UpdateAutoHideForMode(mode);
}

// The steps under the lock depend on their order. The screen or popup step fills the effects
// first; the indicator step then reads forceFull and may take back the show request, so it has to
// come after. What must happen outside the lock is carried out in effects, broadcasts and mode.
void CTavrinDlg::OnAudioNormalInfo(const AudioNormalInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    // Only whether the library has a text record counts; asked before the lock.
    const auto getter = g_BridgeDll.GetAudioStringData;
    // A library without this entry counts as having no text, and UpdatePopupLocked then leaves the
    // popup screen alone.
    const bool hasStringData = getter && getter(m_nBridgeId) != nullptr;

    AudioNormalEffects effects;
    SourceBroadcasts broadcasts;
    int mode = 0;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        // A full copy, because the next line overwrites the global that now refers to. That
        // reference holds only under the lock, which is why the mode is copied out for later use.
        const AudioNormalInfo old = g_AudioNormalInfo;
        g_AudioNormalInfo = *record;
        const AudioNormalInfo& now = g_AudioNormalInfo;
        mode = now.AudioMode;
        if (now.PopupActive == 0)
            UpdateScreensLocked(old, now, &effects);
        else
            UpdatePopupLocked(old, now, hasStringData, &effects);
        InvalidateIndicatorsLocked(old, now, &effects);
        broadcasts = SourceBroadcastsLocked(old, now);
    }

    using Timer = AudioNormalEffects::Timer;
    // Rearm passes through the stop as well, so a second reading mode in a row starts a fresh
    // period instead of overwriting the id of a running timer. Keep leaves the timer as it is.
    if (effects.timer != Timer::Keep)
        StopTimer(&m_nAnimationTimer, TIMER_ANIMATION);
    if (effects.timer == Timer::Rearm)
        m_nAnimationTimer = SetTimer(TIMER_ANIMATION, kAnimationPeriod);
    // BringUpAudio would not do here: it goes by the display type alone, while effects.full can
    // demand the full screen when the bar is set, for example during a popup.
    if (effects.show) {
        if (effects.full)
            ShowFull(0);
        else
            ShowAudioBar(0);
        UpdateAutoHideForMode(mode);
    }
    // Sent whether or not the overlay came up: the speaker, AUX and LCD follow the source, not
    // what is on the screen.
    SendSourceBroadcasts(broadcasts);
}

// No popup: a new mode (or the one a popup held back) picks its screens;
// the screens then follow the popup's end, the lists, setup and the two
// choice menus.
void CTavrinDlg::UpdateScreensLocked(
    const AudioNormalInfo& old, const AudioNormalInfo& now, AudioNormalEffects* effects)
{
    using Timer = AudioNormalEffects::Timer;
    const int oldMode = old.AudioMode;
    const int mode = now.AudioMode;
    CDrawMain& draw = g_DrawMain;
    // During a popup the new mode is already stored, so at the popup's end the comparison alone
    // would miss it. Stored mode 1, a popup arriving with mode 39, then its end with mode 39: old
    // and new are both 39, and only the flag leads in here.
    if (m_nPopupModeChange == 1 || mode != oldMode) {
        // Tested one after another: 39 and 33..38 also take the 1..39 case.
        if (mode == AUDIO_MODE_OFF) {
            draw.ShowClockScreen();
            draw.ShowAudioBarOff();
        }
        if (InRange(mode, AUDIO_MODE_RADIO, AUDIO_MODE_SETUP)) {
            ShowSourceScreens(draw, oldMode);
            // Stopping is the default for a new source, so leaving a reading mode ends the
            // animation. A reading mode, or setup at category 4 item 3, turns this into a restart
            // just below.
            effects->timer = Timer::Kill;
            if (IsReadingMode(mode) || (mode == AUDIO_MODE_SETUP && now.SetupCategory == 4 && now.SetupItem == 3)) {
                draw.InvalidateLoadingAnimation();
                effects->timer = Timer::Rearm;
            }
        }
        // Mode 39 has already been through the range case above, so the setup screen is chosen
        // after the source screen. Moving this block up would reverse that.
        if (mode == AUDIO_MODE_SETUP) {
            if (oldMode == AUDIO_MODE_OFF) {
                draw.ShowSourceScreenFromClock();
                draw.ShowSetupScreen();
                draw.InvalidateButtonBar();
                draw.ShowAudioBarSource();
                draw.ShowAudioBarSetup();
            } else {
                draw.ShowSetupScreen();
                draw.InvalidateButtonBar();
                draw.ShowAudioBarSetup();
            }
            // Setup opens on the full screen even when the display type asks for the bar.
            effects->forceFull = true;
        }
        if (IsPhoneMode(mode)) {
            if (oldMode == AUDIO_MODE_OFF) {
                draw.ShowSourceScreenFromClock();
                draw.ShowSetupScreen();
                draw.InvalidateButtonBar();
                draw.ShowAudioBarSource();
                draw.ShowAudioBarPhone();
            } else {
                draw.ShowSourceScreen();
                draw.InvalidateButtonBar();
                draw.ShowAudioBarPhone();
            }
            // This forces the full screen on entering a phone mode. For later records with the
            // same mode, InvalidateIndicatorsLocked does so for the phone menu but not for the
            // other phone modes, unless a popup or one of Indicator1 to Indicator3 is set.
            effects->forceFull = true;
        }
        // The setters above mark only their own parts: what the old source
        // drew elsewhere (a stereo mark, a list's lines) would stay on screen.
        draw.InvalidateFullScreen();
        draw.InvalidateTrackCounter();
        // Cleared once the held-back mode has its screens; left at 1, later records with an
        // unchanged mode would go through the whole switch again and bring the overlay up.
        m_nPopupModeChange = 0;
        effects->show = true;
        if (now.SoundField != old.SoundField)
            draw.ShowSourceScreen();
    } else if (m_nPopupShown == 1) {
        // The popup has ended.
        m_nPopupShown = 0;
        draw.ShowSourceScreen();
        draw.ShowAudioBarSourceText();
    } else if (IsListMode(mode)) {
        draw.ShowSourceScreen();
        draw.ShowAudioBarSourceText();
        effects->show = true;
    }
    // Nothing is compared for these three: a record without a popup redraws them even if it
    // repeats the last one, as the title and info line can depend on fields not tested above.
    draw.InvalidateSourceArea();
    draw.InvalidateAudioBarTitle();
    draw.InvalidateInfoLine();
    // The setup fields are not compared one by one, so while setup is on a popup-free record
    // redraws the area and asks for the overlay, changed or not.
    if (mode == AUDIO_MODE_SETUP) {
        draw.ShowSetupScreen();
        draw.InvalidateSetupArea();
        effects->show = true;
    }
    // Opening and closing a menu both count. The full screen is forced while one of the two is 1;
    // when it closes, the other conditions decide between full screen and bar.
    if (now.Indicator2 != old.Indicator2 || now.Indicator3 != old.Indicator3) {
        draw.ShowSourceScreen();
        effects->show = true;
    }
}

// A popup: a new mode waits for its end; new popup texts show it.
void CTavrinDlg::UpdatePopupLocked(
    const AudioNormalInfo& old, const AudioNormalInfo& now, bool hasStringData, AudioNormalEffects* effects)
{
    CDrawMain& draw = g_DrawMain;
    // The stored record already holds the new mode, so this flag is the one trace of the switch
    // that UpdateScreensLocked can find once the popup is gone.
    if (now.AudioMode != old.AudioMode) {
        // The new source is shown when the popup ends.
        m_nPopupModeChange = 1;
        draw.InvalidateSourceArea();
    }
    // The same popup delivered again stops here and is not drawn anew. The indicator step still
    // runs after the return, so a volume or mute change during a popup is not lost.
    if (!hasStringData
        || !(TextDiffers(&now.PopupLines[0], &old.PopupLines[0]) || TextDiffers(&now.PopupLines[1], &old.PopupLines[1])
            || now.SoundField3 != old.SoundField3))
        return;
    // The source screen is set before the popup screen. With an old mode of 0 this also leaves the
    // clock first, so the popup does not start from the clock screen.
    ShowSourceScreens(draw, old.AudioMode);
    draw.ShowPopupScreen();
    draw.InvalidateTrackCounter();
    draw.InvalidateInfoLine();
    draw.InvalidateAudioBarTitle();
    draw.InvalidateAudioBarPopupText();
    // Set only when the popup screen was really chosen, so that its end restores the source screen
    // just in that case.
    m_nPopupShown = 1;
    effects->show = true;
}

// Volume, button bar, mute, lock and AUX icons, the clock after a popup in
// mode 0; then whether the overlay comes up, and as the full screen or the bar.
void CTavrinDlg::InvalidateIndicatorsLocked(
    const AudioNormalInfo& old, const AudioNormalInfo& now, AudioNormalEffects* effects)
{
    // The tests below gather show requests, and the last one may withdraw them all. A new test
    // that sets show belongs above that withdrawal.
    CDrawMain& draw = g_DrawMain;
    const int mode = now.AudioMode;
    const int popup = now.PopupActive;
    if (now.Indicator0 != old.Indicator0 || now.Volume != old.Volume) {
        draw.InvalidateVolume();
        draw.InvalidateAudioBarVolume();
        effects->show = true;
    }
    if (now.Indicator1 != old.Indicator1 || now.SoundField != old.SoundField) {
        draw.InvalidateButtonBar();
        effects->show = true;
    }
    // A phone mode asks for the overlay with no change needed, so it stays up for as long as
    // records of a call keep coming.
    if (IsPhoneMode(mode))
        effects->show = true;
    if (now.Mute != old.Mute) {
        draw.InvalidateMuteIcon();
        draw.InvalidateAudioBarMute();
        effects->show = true;
    }
    // The bar has no lock icon to redraw. With the bar set, a change is stored and neither marks
    // anything nor raises the overlay.
    if (now.Lock != old.Lock && m_nDisplayType == DISPLAY_FULL) {
        draw.InvalidateLockIcon();
        effects->show = true;
    }
    // UpdateScreensLocked may just have chosen the source screen for the popup's end. With no
    // source on, the clock has to be chosen again, and after that step.
    if (popup != old.PopupActive && popup == 0 && mode == AUDIO_MODE_OFF) {
        draw.ShowClockScreen();
        draw.ShowAudioBarOff();
    }
    if (now.AuxIcon != old.AuxIcon) {
        draw.InvalidateAuxIcon();
        effects->show = true;
    }
    if (popup != old.PopupActive)
        effects->show = true;
    // The volume display was already up.
    if (old.Indicator0 == 1)
        effects->show = false;
    // Worked out even when show is false, since it is read only together with show. A popup, a
    // menu or Indicator1 needs the full screen, so any of them overrides a display type set to the
    // bar.
    effects->full = m_nDisplayType == DISPLAY_FULL || effects->forceFull || mode == AUDIO_MODE_PHONE_MENU
        || mode == AUDIO_MODE_SETUP || popup == 1 || now.Indicator2 == 1 || now.Indicator3 == 1 || now.Indicator1 == 1;
}

// The speaker and AUX follow a new source; the LCD follows its flag. The
// last source is remembered for the AUX speaker rule.
CTavrinDlg::SourceBroadcasts CTavrinDlg::SourceBroadcastsLocked(const AudioNormalInfo& old, const AudioNormalInfo& now)
{
    SourceBroadcasts out;
    const int mode = now.AudioMode;
    // Kept up to date on unchanged modes too, and before the speaker is chosen. A mode outside
    // this range, such as 0, leaves the earlier source in place, which the AUX branch below
    // depends on.
    if (InRange(mode, AUDIO_MODE_RADIO, AUDIO_MODE_BT_AUDIO))
        m_nLastSourceMode = mode;
    if (mode != old.AudioMode) {
        // Reads the disc record, which another handler writes, so this method needs the data lock.
        // Voice states 1 to 3 are the active ones.
        out.voiceSpeakerOff = InRange(g_AudioDiscInfo.VoiceRecognition, 1, 3);
        if (mode == AUDIO_MODE_AUX) {
            out.speaker = 0;
        } else if (InRange(mode, AUDIO_MODE_RADIO, AUDIO_MODE_IPOD_READING) || mode == AUDIO_MODE_BT_AUDIO) {
            // These sources play through the speaker whatever came before. What remains for the
            // branches below is a mode that is not a source of its own.
            out.speaker = 1;
        } else if (m_nLastSourceMode == AUDIO_MODE_AUX) {
            // Going from AUX to 0 forgets AUX and gives the speaker back. Any other screen entered
            // from AUX keeps the speaker off, because AUX still counts as the source behind it.
            if (mode == AUDIO_MODE_OFF) {
                m_nLastSourceMode = 0;
                out.speaker = 1;
            } else {
                out.speaker = 0;
            }
        } else {
            out.speaker = 1;
        }
        // Sent at a mode change even if AUX was not involved: moving between two other sources
        // sends 0 again.
        out.aux = mode == AUDIO_MODE_AUX ? 1 : 0;
    }
    // Independent of the mode, so the LCD can switch while the source stays the same.
    if (now.SourceFlagClear != old.SourceFlagClear) {
        out.lcdChanged = true;
        out.lcd = now.SourceFlagClear;
    }
    return out;
}

// Speaker 0 means off and 1 on, and a negative aux sends nothing. The LCD value comes straight
// from the record and has no spare value for "nothing", hence its own flag. Call this without the
// data lock.
void CTavrinDlg::SendSourceBroadcasts(const SourceBroadcasts& broadcasts)
{
    if (broadcasts.voiceSpeakerOff)
        BroadcastSpeakerOff();
    if (broadcasts.speaker == 0)
        BroadcastSpeakerOff();
    else if (broadcasts.speaker == 1)
        BroadcastSpeakerOn();
    if (broadcasts.aux >= 0)
        BroadcastAuxOnOff(broadcasts.aux);
    if (broadcasts.lcdChanged)
        BroadcastLcdOnOff(broadcasts.lcd);
}

// The record has the main record's type and takes its whole path: it replaces g_AudioNormalInfo
// and is compared against the last main record, so its mode, popup and indicators count just as
// much.
void CTavrinDlg::OnAudioSoundInfo(const AudioNormalInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    OnAudioNormalInfo(record);
}

// The three reserved entries also end in the main record's path, so a record delivered through
// them replaces the stored one.
void CTavrinDlg::OnReserved1(const AudioNormalInfo* record) { OnAudioSoundInfo(record); }
void CTavrinDlg::OnReserved2(const AudioNormalInfo* record) { OnAudioSoundInfo(record); }
void CTavrinDlg::OnReserved3(const AudioNormalInfo* record) { OnAudioSoundInfo(record); }

// The record is stored and its places are marked whatever the source, so the radio screen is up to
// date when the user returns to it. The overlay comes up only if the radio is the current source.
void CTavrinDlg::OnAudioRadioInfo(const AudioRadioInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    bool bringUp = false;
    int mode = 0;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        const AudioRadioInfo old = g_AudioRadioInfo;
        g_AudioRadioInfo = *record;
        const AudioRadioInfo& now = g_AudioRadioInfo;
        CDrawMain& draw = g_DrawMain;
        bool changed = false;
        if (now.RadioBand != old.RadioBand) {
            draw.InvalidateSourceArea();
            draw.InvalidateAudioBarTitle();
            changed = true;
        }
        // The stereo mark is redrawn without counting as a change, so reception that flickers
        // between mono and stereo does not keep raising the overlay.
        if (now.RadioStereo != old.RadioStereo)
            draw.InvalidateRadioStereo();
        if (now.RadioScanMode != old.RadioScanMode) {
            draw.InvalidateRadioScanMode();
            changed = true;
        }
        // The band is not looked at, so the AM and the FM frequency are both marked.
        if (now.RadioPreset != old.RadioPreset) {
            draw.InvalidateAMFrequency();
            draw.InvalidateFMFrequency();
            draw.InvalidateRadioPreset();
            draw.InvalidateRadioPresetList();
            draw.InvalidateAudioBarPreset();
            changed = true;
        }
        // The first text stands for the frequency: a change marks the place that fits the band, AM
        // for 1 and FM for 2 or 3. Another band marks nothing here but still counts as a change.
        // The remaining texts are stored without being compared.
        if (TextDiffers(&now.RadioTexts[0], &old.RadioTexts[0])) {
            const int band = now.RadioBand;
            if (band == 1) {
                draw.InvalidateAMFrequency();
                draw.InvalidateRadioPresetList();
                draw.InvalidateAudioBarAMFrequency();
            } else if (band == 2 || band == 3) {
                draw.InvalidateFMFrequency();
                draw.InvalidateRadioPresetList();
                draw.InvalidateAudioBarFMFrequency();
            }
            changed = true;
        }
        mode = g_AudioNormalInfo.AudioMode;
        bringUp = changed && IsRadioMode(mode);
    }
    if (bringUp)
        BringUpAudio(mode);
}

namespace {

// The play records share one layout; they differ in which number is the
// track and which the progress. TRUE when the audio is to be brought up.
template <typename Record>
bool StorePlayRecord(Record* stored, const Record& delivered, PlayKind kind, int* mode)
{
    // The lock ends with this function, so the callers can bring up the overlay once it returns.
    std::lock_guard lock(CDisplayData::DataLock());
    const Record old = *stored;
    *stored = delivered;
    const Record& now = *stored;
    *mode = g_AudioNormalInfo.AudioMode;
    CDrawMain& draw = g_DrawMain;
    bool show = false;
    // The time moves on all through playback. It is redrawn but leaves show alone, or the overlay
    // would come up again at each new time text and could not stay hidden.
    if (TextDiffers(&now.PlayTime, &old.PlayTime)) {
        draw.InvalidatePlayTime();
        draw.InvalidatePlayState();
        draw.InvalidatePlayProgress();
        draw.InvalidateAudioBarMute();
    }
    // The same field can mean different things. NumberB going from 41 to 42 is a new track for
    // iPod, USB and My Music and redraws the counter; in a media record it is a step of progress
    // and redraws the progress, and PlayValue is not looked at.
    switch (kind) {
    case PlayKind::IPodOrUSB:
        if (now.NumberB != old.NumberB)
            draw.InvalidateTrackCounter();
        if (now.PlayValue != old.PlayValue)
            draw.InvalidatePlayProgress();
        break;
    case PlayKind::MyMusic:
        if (now.NumberB != old.NumberB || now.NumberA != old.NumberA)
            draw.InvalidateTrackCounter();
        if (now.PlayValue != old.PlayValue)
            draw.InvalidatePlayProgress();
        break;
    case PlayKind::Media:
        if (now.NumberA != old.NumberA) {
            draw.InvalidateTrackCounter();
            // The bar's track number is marked in the two CD modes; the mode comes from the main
            // record, read under the same lock.
            if (*mode == AUDIO_MODE_CD_PLAY || *mode == AUDIO_MODE_CD_PLAY_2)
                draw.InvalidateAudioBarTrack();
        }
        if (now.NumberB != old.NumberB)
            draw.InvalidatePlayProgress();
        break;
    }
    // The play mode and the play state are the two fields that bring the overlay up; a new track
    // or progress just redraws.
    if (now.PlayMode != old.PlayMode) {
        draw.InvalidatePlayMode();
        show = true;
    }
    if (now.PlayState != old.PlayState) {
        draw.InvalidatePlayState();
        show = true;
    }
    return show;
}

}

// Any change of state or mode brings the audio up, whatever the current source.
void CTavrinDlg::OnAudioIPODPlayInfo(const AudioIPODPlayInfo* record)
{
    int mode = 0;
    // The order of the tests matters: the record is dereferenced only after the null check, and
    // with a gate closed nothing is stored. The mode is filled in whenever the call returns true.
    if (record && BridgeGatesOpen() && StorePlayRecord(&g_AudioIPODPlayInfo, *record, PlayKind::IPodOrUSB, &mode))
        BringUpAudio(mode);
}

void CTavrinDlg::OnAudioUSBPlayInfo(const AudioUSBPlayInfo* record)
{
    int mode = 0;
    if (record && BridgeGatesOpen() && StorePlayRecord(&g_AudioUSBPlayInfo, *record, PlayKind::IPodOrUSB, &mode))
        BringUpAudio(mode);
}

void CTavrinDlg::OnAudioMyMusicPlayInfo(const AudioMyMusicPlayInfo* record)
{
    int mode = 0;
    if (record && BridgeGatesOpen() && StorePlayRecord(&g_AudioMyMusicPlayInfo, *record, PlayKind::MyMusic, &mode))
        BringUpAudio(mode);
}

// The kind must match the record. With another kind, each step of progress in NumberB would be
// taken for a new track and redraw the counter.
void CTavrinDlg::OnAudioMediaPlayInfo(const AudioMediaPlayInfo* record)
{
    int mode = 0;
    if (record && BridgeGatesOpen() && StorePlayRecord(&g_AudioMediaPlayInfo, *record, PlayKind::Media, &mode))
        BringUpAudio(mode);
}

// A changed icon is redrawn quietly. Voice recognition and the two disc words are what raise the
// overlay here.
void CTavrinDlg::OnAudioDiscInfo(const AudioDiscInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    bool show = false;
    bool speakerOff = false;
    int mode = 0;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        const AudioDiscInfo old = g_AudioDiscInfo;
        g_AudioDiscInfo = *record;
        const AudioDiscInfo& now = g_AudioDiscInfo;
        CDrawMain& draw = g_DrawMain;
        if (now.DiscIcon != old.DiscIcon)
            draw.InvalidateDiscIcon();
        if (now.UsbIcon != old.UsbIcon || now.UsbIcon2 != old.UsbIcon2)
            draw.InvalidateUSBIcon();
        if (now.AuxIconState != old.AuxIconState)
            draw.InvalidateAuxIcon();
        if (now.BTIcon != old.BTIcon) {
            draw.InvalidateBTIcon();
            draw.InvalidateAudioBarBTIcon();
        }
        const int voice = now.VoiceRecognition;
        if (voice != old.VoiceRecognition) {
            draw.InvalidateVoiceRecognition();
            draw.InvalidateAudioBarVoiceRecognition();
            show = true;
        }
        // With the bar set, a change of these words is stored and passes without effect. It is not
        // made up for later, as the next record is compared against the new values.
        if ((now.DiscWord0 != old.DiscWord0 || now.DiscWord2 != old.DiscWord2) && m_nDisplayType == DISPLAY_FULL) {
            draw.ShowSourceScreen();
            show = true;
        }
        // Every time, changed or not: voice recognition keeps the speaker for itself.
        speakerOff = InRange(voice, 1, 3);
        mode = g_AudioNormalInfo.AudioMode;
    }
    // Sent after the lock is released and before the overlay comes up, and not tied to it: a
    // repeated record in voice states 1 to 3 sends it with nothing to show.
    if (speakerOff)
        BroadcastSpeakerOff();
    if (show)
        BringUpAudio(mode);
}

void CTavrinDlg::OnAudioSetupValueInfo(const AudioSetupValueInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    bool show = false;
    int mode = 0;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        const AudioSetupValueInfo old = g_AudioSetupValueInfo;
        g_AudioSetupValueInfo = *record;
        const AudioSetupValueInfo& now = g_AudioSetupValueInfo;
        // This value is shown with the volume; the ones below belong to the setup area.
        if (now.SetupValue1 != old.SetupValue1) {
            g_DrawMain.InvalidateVolume();
            g_DrawMain.InvalidateAudioBarVolume();
            show = true;
        }
        // Values 7 and 9 are not shown.
        if (now.SetupValue2 != old.SetupValue2 || now.SetupValue3 != old.SetupValue3
            || now.SetupValue4 != old.SetupValue4 || now.SetupValue5 != old.SetupValue5
            || now.SetupValue6 != old.SetupValue6 || now.SetupValue8 != old.SetupValue8) {
            g_DrawMain.InvalidateSetupArea();
            show = true;
        }
        mode = g_AudioNormalInfo.AudioMode;
    }
    if (show)
        BringUpAudio(mode);
}

void CTavrinDlg::OnAudioClockSettingInfo(const AudioClockSettingInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    bool show = false;
    int mode = 0;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        const AudioClockSettingInfo old = g_AudioClockSettingInfo;
        g_AudioClockSettingInfo = *record;
        const AudioClockSettingInfo& now = g_AudioClockSettingInfo;
        // Once per changed field; the flags index is not compared.
        const bool changed[] = { now.ClockYear != old.ClockYear, now.ClockMonth != old.ClockMonth,
            now.ClockDay != old.ClockDay, now.ClockHour != old.ClockHour, now.ClockMinute != old.ClockMinute,
            now.ClockPeriodFlag != old.ClockPeriodFlag };
        // A step from 23:59 to 00:00 changes the day, hour and minute: the setup area is marked
        // three times, but the overlay is brought up once, after the loop.
        for (bool fieldChanged : changed) {
            if (fieldChanged) {
                g_DrawMain.InvalidateSetupArea();
                show = true;
            }
        }
        mode = g_AudioNormalInfo.AudioMode;
    }
    if (show)
        BringUpAudio(mode);
}

// Nothing is compared. In a phone mode a Bluetooth record redraws the screens and shows the
// overlay even if it repeats the last one; in other modes it is just stored.
void CTavrinDlg::OnAudioBTInfo(const AudioBTInfo* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    bool phone = false;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        g_AudioBTInfo = *record;
        phone = IsPhoneMode(g_AudioNormalInfo.AudioMode);
        if (phone) {
            g_DrawMain.ShowSourceScreen();
            g_DrawMain.InvalidateButtonBar();
            g_DrawMain.ShowAudioBarSourceText();
        }
    }
    if (!phone)
        return;
    // Unlike BringUpAudio, this leaves the auto-hide rule as it was last set.
    if (m_nDisplayType == DISPLAY_FULL)
        ShowFull(0);
    else
        ShowAudioBar(0);
}

void CTavrinDlg::OnCANStringData(const AudioStringData* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    std::lock_guard lock(CDisplayData::DataLock());
    const int mode = g_AudioNormalInfo.AudioMode;
    // These two numbers are all that is compared later, so they are saved before the overwrite
    // instead of copying the whole record.
    const int number2 = g_AudioStringData.CanTextNumber2;
    const int number1 = g_AudioStringData.CanTextNumber1;
    g_AudioStringData = *record;
    // From the stored copy: the delivered record is read once.
    g_StringDataStore.StoreCANStringDataLocked(g_AudioStringData);
    // The track text is redrawn without comparing, in play and list modes. The overlay is not
    // raised by this record.
    if (IsPlayMode(mode) || IsListMode(mode)) {
        g_DrawMain.InvalidateTrackText();
        g_DrawMain.InvalidateAudioBarTrackText();
    }
    // Not tied to the mode, unlike the text above.
    if (g_AudioStringData.CanTextNumber1 != number1 || g_AudioStringData.CanTextNumber2 != number2) {
        g_DrawMain.InvalidateTrackCounter();
        g_DrawMain.InvalidateAudioBarFileNumber();
    }
}

void CTavrinDlg::On422StringData(const AudioStringData* record)
{
    if (!record || !BridgeGatesOpen())
        return;
    bool bringUp = false;
    int mode = 0;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        // When the store returns false nothing is redrawn, and the guard releases the lock on this
        // early return as well.
        if (!g_StringDataStore.Store422StringDataLocked(*record))
            return;
        mode = g_AudioNormalInfo.AudioMode;
        if (IsPlayMode(mode) || IsListMode(mode)) {
            g_DrawMain.ShowSourceScreen();
            g_DrawMain.InvalidateAudioBarTrackText();
        } else if (IsRadioMode(mode)) {
            // The text can belong to either band and the band is not checked here, so both
            // frequencies are marked. Only this radio case raises the overlay; in play and list
            // modes the screen is just redrawn.
            g_DrawMain.InvalidateAMFrequency();
            g_DrawMain.InvalidateFMFrequency();
            g_DrawMain.InvalidateAudioBarAMFrequency();
            g_DrawMain.InvalidateAudioBarTrackTextAlt();
            bringUp = true;
        }
    }
    if (bringUp)
        BringUpAudio(mode);
}

// No gates are asked. The tick and the redraw are set under one lock, so a paint cannot come
// between them.
void CTavrinDlg::OnPictureClear()
{
    std::lock_guard lock(CDisplayData::DataLock());
    g_DrawMain.SetPictureTick(0);
    g_DrawMain.InvalidatePicture();
}

// The gates are not asked and nothing is kept here: the record goes straight to the render thread,
// without the data lock.
void CTavrinDlg::OnPictureInfo(const PictureInfo* record)
{
    if (!record)
        return;
    // The render thread copies the pixels before this returns.
    m_ImageRenderThread.Request(record->Pixels, static_cast<int>(record->TickCount), record->PictureKind);
}
