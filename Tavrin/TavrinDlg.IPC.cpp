// The main dialog's messages from the unit's other programs: the shell's
// show and allow requests, the head unit's keys (which become broadcasts),
// and a second instance's activation request.
#include "Tavrin/TavrinDlg.h"
#include "CECommonFiles/App/CallObserver.h"
#include "CECommonFiles/App/ManagerProcess.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/ModulePath.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/Sync.h"
#include "platform/Trace.h"

namespace {

// The manager file's first line is read into 32 characters.
constexpr std::size_t kManagerLineMax = 31;

// BringUp and Toggle change this dialog's display under the display lock; the actions after them
// are passed on as broadcasts and leave the display alone.
enum class KeyAction {
    None,
    BringUp,
    Toggle,
    SeekDown,
    SeekUp,
    VolumeUp,
    VolumeDown,
    Aux1,
    Aux2,
    Aux3,
    Aux4,
    Aux12,
    Aux14
};

// What a key record asks for in an audio mode; `code` is the key code's low byte.
KeyAction KeyRecordAction(int type, int mode, int code, int kind, int value)
{
    // The two modes in which most keys are passed on to other programs. In the other modes the
    // same keys bring up the display.
    const bool plain = mode == AUDIO_MODE_OFF || mode == AUDIO_MODE_AUX;
    switch (type) {
    case 0:
        // With audio off, a key that matches nothing does nothing: code 0 of kind 3 passes every
        // test and ends as None. In the other modes an unmatched key of this type brings the
        // display up.
        if (mode == AUDIO_MODE_OFF) {
            if (kind == 2 && code == 0)
                return KeyAction::SeekDown;
            if (kind == 2 && code == 1)
                return KeyAction::SeekUp;
            if (kind == 2 && code == 4)
                return KeyAction::VolumeUp;
            if (kind == 2 && code == 5)
                return KeyAction::VolumeDown;
            if (code == 2)
                return kind == 3 ? KeyAction::Toggle : KeyAction::BringUp;
            return code == 3 ? KeyAction::BringUp : KeyAction::None;
        }
        // AUX passes on the seek keys only; codes 4 and 5, volume when audio is off, bring the
        // display up here.
        if (mode == AUDIO_MODE_AUX && kind == 2 && code == 0)
            return KeyAction::SeekDown;
        if (mode == AUDIO_MODE_AUX && kind == 2 && code == 1)
            return KeyAction::SeekUp;
        return kind == 3 && code == 2 ? KeyAction::Toggle : KeyAction::BringUp;
    case 1:
        if (plain && code == 4)
            return KeyAction::SeekDown;
        if (plain && code == 3)
            return KeyAction::SeekUp;
        return KeyAction::BringUp;
    case 2:
        if (plain && code == 8)
            return KeyAction::Aux1;
        if (plain && code == 9)
            return KeyAction::Aux2;
        if (plain && code == 6)
            return KeyAction::Toggle;
        return KeyAction::BringUp;
    case 3:
        if (plain && code == 0)
            return KeyAction::Aux3;
        if (plain && code == 1)
            return KeyAction::Aux4;
        if (plain && code == 2)
            return KeyAction::Aux12;
        if (plain && code == 7)
            return KeyAction::Aux14;
        return KeyAction::BringUp;
    case 4:
        // This type is told apart by its value, not its code, and AUX does not count: there it
        // brings the display up.
        if (mode == AUDIO_MODE_OFF && value == 0)
            return KeyAction::VolumeDown;
        if (mode == AUDIO_MODE_OFF && value == 1)
            return KeyAction::VolumeUp;
        return KeyAction::BringUp;
    default:
        return KeyAction::None;
    }
}

}

// Shell messages -------------------------------------------------------------

BOOL CTavrinDlg::PreTranslateMessage(MSG* msg)
{
    // Returning before the base class keeps key messages from the dialog's own key handling; FALSE
    // lets them go on to normal dispatch.
    if (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP)
        return FALSE;
    // A broadcast reaches every top-level window of the thread; the copy
    // addressed to this one is the one that counts.
    if (msg->message != 0 && msg->hwnd == m_hWnd
        && (msg->message == WM_SH_VELKASHOW || msg->message == WM_SH_VELKADISPLAY))
        OnShellRequest(msg->message, msg->wParam);
    return CDialog::PreTranslateMessage(msg);
}

LRESULT CTavrinDlg::OnShellRequest(UINT message, WPARAM wParam)
{
    int notices = 0;
    {
        std::lock_guard lock(m_displayLock);
        // Values other than 0 and 1 are ignored for both messages.
        if (message == WM_SH_VELKASHOW) {
            if (wParam == 0) {
                notices = HideLocked();
            } else if (wParam == 1) {
                // Set before the show, which reads it to leave the auto-hide timer stopped. The
                // next hide clears it.
                m_nShellHold = 1;
                notices = ShowFullLocked();
            }
        } else if (message == WM_SH_VELKADISPLAY) {
            if (wParam == 1) {
                // Allowing shows nothing by itself; it only lets later show requests through.
                m_nDisplayAllowed = 1;
            } else if (wParam == 0) {
                notices = HideLocked();
                // From here on ShowFullLocked and ShowBarLocked return at once, whoever asks,
                // until the shell allows the display again.
                m_nDisplayAllowed = 0;
            }
        }
    }
    SendDisplayChanged(notices);
    return 0;
}

// Keys (bridge thread) -------------------------------------------------------

BOOL CTavrinDlg::IsBridgeLoaded() const { return g_BridgeDll.IsLoaded(); }

int CTavrinDlg::BringUpLocked(int mode)
{
    // A full screen stays full and setup has no bar form. Anything else gets the audio bar, even
    // when the AHU bar is up. Showing again also restarts the auto-hide period.
    if (m_nDisplayType == DISPLAY_FULL || mode == AUDIO_MODE_SETUP)
        return ShowFullLocked();
    return ShowBarLocked(DISPLAY_AUDIO_BAR);
}

int CTavrinDlg::ToggleLocked()
{
    // A bar counts as shown: with a bar up, the first press hides it and the second opens the full
    // screen.
    if (m_nDisplayType != DISPLAY_HIDDEN)
        return HideLocked();
    // Set before the show, so that a screen opened by key stays until it is hidden or a touch
    // clears the hold.
    m_nKeyHold = 1;
    return ShowFullLocked();
}

void CTavrinDlg::OnKeyRecord(const KeyRecordInfo* record)
{
    NoteCall("OnKeyRecord", record ? record->KeyCode : -1);
    if (!record || m_nModuleAccepted == 0 || !IsBridgeLoaded())
        return;
    // Read once, so that the choice of action, the bring-up and the auto-hide check below all go
    // by the same mode.
    const int mode = g_DisplayData.GetAudioMode();
    // The higher bits do not count: 0x0102 is handled as code 2.
    const int code = record->KeyCode & 0xFF;
    int notices = 0;
    switch (KeyRecordAction(record->KeyType, mode, code, record->KeyKind, record->KeyValue)) {
    case KeyAction::None:
        break;
    case KeyAction::BringUp: {
        std::lock_guard lock(m_displayLock);
        notices = BringUpLocked(mode);
        break;
    }
    case KeyAction::Toggle: {
        std::lock_guard lock(m_displayLock);
        notices = ToggleLocked();
        break;
    }
    case KeyAction::SeekDown:
        BroadcastSeekDown();
        break;
    case KeyAction::SeekUp:
        BroadcastSeekUp();
        break;
    case KeyAction::VolumeUp:
        BroadcastVolumeUp();
        break;
    case KeyAction::VolumeDown:
        BroadcastVolumeDown();
        break;
    case KeyAction::Aux1:
        BroadcastAdoAuxKey1();
        break;
    case KeyAction::Aux2:
        BroadcastAdoAuxKey2();
        break;
    case KeyAction::Aux3:
        BroadcastAdoAuxKey3();
        break;
    case KeyAction::Aux4:
        BroadcastAdoAuxKey4();
        break;
    case KeyAction::Aux12:
        BroadcastAdoAuxKey12();
        break;
    case KeyAction::Aux14:
        BroadcastAdoAuxKey14();
        break;
    }
    {
        // Done for every action, None included: if the display is up and the mode is a reading
        // one, its timer stops. The lock is taken anew, since the broadcasts above run without it.
        std::lock_guard lock(m_displayLock);
        UpdateAutoHideForModeLocked(mode);
    }
    SendDisplayChanged(notices);
}

// Hides the display, sends the notice, waits, then broadcasts the key, so that the display is gone
// before the key's receivers act. With the display already hidden the key goes out at once, unless
// pauseAlways is set.
void CTavrinDlg::HideThenKey(bool pauseAlways, void (CVelkaBroadcaster::*broadcast)() const)
{
    int notices = 0;
    {
        std::lock_guard lock(m_displayLock);
        // HideLocked returns 1 even for a hidden display, so without this test every key would
        // wait.
        if (m_nDisplayType != DISPLAY_HIDDEN)
            notices = HideLocked();
    }
    SendDisplayChanged(notices);
    // On the caller's thread with no lock held: touches and shell messages
    // go on meanwhile.
    if (notices > 0 || pauseAlways) {
        ++m_nKeyPauses;
        Sleep(kKeyHidePause);
    }
    (this->*broadcast)();
}

void CTavrinDlg::OnKeyEvent(int type, int flag)
{
    NoteCall("OnKeyEvent", type);
    if (flag != 0)
        return;
    switch (type) {
    case 1:
        HideThenKey(false, &CVelkaBroadcaster::BroadcastAdoAuxKey1);
        break;
    case 2: {
        // Held over the broadcast too, so that two quick presses send their states in the order
        // they were flipped.
        std::lock_guard lock(m_displayLock);
        m_nLCDState = m_nLCDState == 0 ? 1 : 0;
        BroadcastLcdOnOff(m_nLCDState);
        break;
    }
    case 3:
        HideThenKey(false, &CVelkaBroadcaster::BroadcastAdoAuxKey2);
        break;
    case 4: {
        std::unique_lock lock(m_displayLock);
        const int notices = ToggleLocked();
        lock.unlock();
        SendDisplayChanged(notices);
        break;
    }
    case 5:
        // The one key that waits even when nothing was hidden.
        HideThenKey(true, &CVelkaBroadcaster::BroadcastAdoAuxKey13);
        break;
    default:
        break;
    }
}

// A second instance -----------------------------------------------------------

LRESULT CTavrinDlg::OnActivateRequest(WPARAM, LPARAM)
{
    std::u16string directory;
    // Without a directory the manager file is looked for by its bare name.
    if (!GetModuleDirectory(&directory))
        directory.clear();
    ShutdownManagerProcess(directory + kManagerProcessFile, kManagerLineMax);
    ShowFull(1);
    // ShowFull has made this check if it showed the window; this one also covers a refused show.
    UpdateAutoHideForMode(g_DisplayData.GetAudioMode());
    return 0;
}
