// The main dialog's display types: the full screen, the two bars and
// hidden, with the auto-hide timer that each of them arms.
#include "Tavrin/TavrinDlg.h"

#include "CECommonFiles/App/CallObserver.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"

#include <mutex>

namespace {

// Hidden: off the bottom of the 800x480 screen.
constexpr RECT kHiddenPlace = MakeRect(0, 480, 800, 480);
// The full window starts one bar height above the screen, so its first kBarHeight rows are out of
// sight.
constexpr RECT kFullPlace = MakeRect(0, -kBarHeight, kFullWidth, kFullHeight);
constexpr int kBarTopY = 0;
constexpr int kBarBottomY = 480 - kBarHeight;

// The auto-hide period of a setting, 0 for none.
UINT AutoHidePeriod(int setting)
{
    // Milliseconds: setting 1 gives 5 s. Setting 3 and any stray value give 0, which
    // SetAutoHideTimerLocked takes as no timer at all.
    switch (setting) {
    case 0:
        return 3000;
    case 1:
        return 5000;
    case 2:
        return 7000;
    default:
        return 0;
    }
}

// Screens read for a while: lists, information, the phone menu and setup.
bool IsReadingScreen(int mode)
{
    switch (mode) {
    case AUDIO_MODE_CD_LIST:
    case AUDIO_MODE_CD_INFO:
    case AUDIO_MODE_MP3CD_LIST:
    case AUDIO_MODE_MP3CD_INFO:
    case AUDIO_MODE_MP3CD_INFO_2:
    case AUDIO_MODE_MP3CD_LIST_2:
    case AUDIO_MODE_USB_LIST:
    case AUDIO_MODE_USB_INFO:
    case AUDIO_MODE_USB_INFO_2:
    case AUDIO_MODE_USB_LIST_2:
    case AUDIO_MODE_MYMUSIC_LIST:
    case AUDIO_MODE_MYMUSIC_LIST_2:
    case AUDIO_MODE_MYMUSIC_INFO:
    case AUDIO_MODE_IPOD_LIST:
    case AUDIO_MODE_IPOD_LIST_2:
    case AUDIO_MODE_PHONE_MENU:
    case AUDIO_MODE_SETUP:
        return true;
    default:
        return false;
    }
}

}

// Display types -------------------------------------------------------------

void CTavrinDlg::ShowFull(int)
{
    NoteCall("ShowFull");
    // A unique_lock, so that it can be released before the notices go out: they are counted under
    // the lock and sent without it, and other threads are not kept waiting for the display state.
    std::unique_lock lock(m_displayLock);
    const int notices = ShowFullLocked();
    lock.unlock();
    SendDisplayChanged(notices);
}

void CTavrinDlg::ShowAHUBar(int unused)
{
    NoteCall("ShowAHUBar");
    ShowBar(DISPLAY_AHU_BAR, unused);
}

void CTavrinDlg::ShowAudioBar(int unused)
{
    NoteCall("ShowAudioBar");
    ShowBar(DISPLAY_AUDIO_BAR, unused);
}

void CTavrinDlg::ShowBar(int type, int)
{
    std::unique_lock lock(m_displayLock);
    const int notices = ShowBarLocked(type);
    lock.unlock();
    SendDisplayChanged(notices);
}

void CTavrinDlg::HideDisplay()
{
    std::unique_lock lock(m_displayLock);
    const int notices = HideLocked();
    lock.unlock();
    SendDisplayChanged(notices);
}

void CTavrinDlg::ClearAutoHideState()
{
    std::lock_guard lock(m_displayLock);
    ClearAutoHideStateLocked();
}

void CTavrinDlg::SetAutoHideTimer(int setting)
{
    std::lock_guard lock(m_displayLock);
    SetAutoHideTimerLocked(setting);
}

void CTavrinDlg::UpdateAutoHideForMode(int mode)
{
    NoteCall("UpdateAutoHideForMode", mode);
    std::lock_guard lock(m_displayLock);
    UpdateAutoHideForModeLocked(mode);
}

int CTavrinDlg::ReloadAutoHideLocked()
{
    // A file edited from outside counts from the next show on.
    m_Settings.Load();
    // Kept in the member too: the timer button steps on from it, and the end of a long press arms
    // the timer from it without reading the file.
    m_nAutoHide = m_Settings.GetAutoHide();
    return m_nAutoHide;
}

int CTavrinDlg::ShowFullLocked()
{
    // A refused show leaves type, window and timer as they were and counts no notice.
    if (m_nDisplayAllowed == 0 || m_nLongPress == 1)
        return 0;
    // A screen opened by ToggleLocked or by the shell's show request stays up, so a timer still
    // running from an earlier show must go.
    if (m_nKeyHold == 1 || m_nShellHold == 1)
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    else
        SetAutoHideTimerLocked(ReloadAutoHideLocked());
    // Only a change to the full screen is broadcast; a repeated show just arms the timer again.
    if (m_nDisplayType != DISPLAY_FULL)
        BroadcastPopup(1, -1);
    // The type comes first: shown from the bridge's thread, the window may be
    // painted before ShowWindow returns, and OnPaint draws by this type.
    g_DrawMain.SetDisplayType(DISPLAY_FULL);
    m_nDisplayType = DISPLAY_FULL;
    MoveWindow(&kFullPlace, TRUE);
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    // Must follow both the arming and the new type, as it tests the type and stops the timer. With
    // setting 1 in AUDIO_MODE_CD_LIST, the 5 s timer armed above is stopped here and the list
    // stays up.
    UpdateAutoHideForModeLocked(g_DisplayData.GetAudioMode());
    return 0;
}

int CTavrinDlg::ShowBarLocked(int type)
{
    if (m_nDisplayAllowed == 0 || m_nLongPress == 1)
        return 0;
    // The key hold needs no test here: SetAutoHideTimerLocked arms nothing while it is set.
    if (m_nShellHold == 1)
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    else
        SetAutoHideTimerLocked(ReloadAutoHideLocked());
    const int bar = type == DISPLAY_AHU_BAR ? DISPLAY_AHU_BAR : DISPLAY_AUDIO_BAR;
    int notices = 0;
    // Going from one bar to the other, or moving a bar, is no change for the listeners: no popup
    // broadcast and 0 notices.
    if (m_nDisplayType != DISPLAY_AHU_BAR && m_nDisplayType != DISPLAY_AUDIO_BAR) {
        BroadcastPopup(0, bar == DISPLAY_AHU_BAR ? 0 : 1);
        notices = 1;
    }
    g_DrawMain.SetDisplayType(bar);
    m_nDisplayType = bar; // before the window can be painted, as above
    MoveWindow(0, m_nBarAtTop == 1 ? kBarTopY : kBarBottomY, kBarWidth, kBarHeight, TRUE);
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    UpdateAutoHideForModeLocked(g_DisplayData.GetAudioMode());
    return notices;
}

int CTavrinDlg::HideLocked()
{
    // Reads the type being left, so it must come before the type is set to hidden.
    BroadcastPopup(m_nDisplayType == DISPLAY_FULL ? 1 : 0, -1);
    ShowWindow(SW_HIDE);
    MoveWindow(&kHiddenPlace, TRUE);
    // Holds end with the hide; otherwise the next show would come up without its timer.
    ClearAutoHideStateLocked();
    g_DrawMain.SetDisplayType(DISPLAY_HIDDEN);
    m_nDisplayType = DISPLAY_HIDDEN;
    return 1;
}

void CTavrinDlg::ClearAutoHideStateLocked()
{
    StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    m_nKeyHold = 0;
    m_nShellHold = 0;
}

void CTavrinDlg::SetAutoHideTimerLocked(int setting)
{
    // Stopped first, so that a new setting counts its whole period from now and setting 3 leaves
    // no old timer behind.
    StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    if (m_nKeyHold == 1 || m_nShellHold == 1)
        return;
    if (const UINT period = AutoHidePeriod(setting))
        m_nAutoHideTimer = SetTimer(TIMER_AUTO_HIDE, period);
    g_DrawMain.SetAutoHideIndicator(setting);
}

void CTavrinDlg::UpdateAutoHideForModeLocked(int mode)
{
    // This only stops the timer, never arms it: after leaving a reading screen, auto-hide comes
    // back with the next show or setting change. The AHU bar is left out and keeps its timer in
    // every mode.
    if ((m_nDisplayType == DISPLAY_FULL || m_nDisplayType == DISPLAY_AUDIO_BAR) && IsReadingScreen(mode))
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
}
