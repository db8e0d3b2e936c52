// The main dialog's touches: the full screen, both bars, the long press
// that opens the system control and the firmware notice.
#include "Tavrin/TavrinDlg.h"

#include "Tavrin/DisplayData.h"
#include "Tavrin/SysCtrlDlgV2.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"

#include <mutex>

namespace {

constexpr int kAutoHideSettings = 4; // 0 to 3; 3: none

// Right and bottom edges are outside, so areas that touch never share a point: with left 100 and
// right 200, x 199 is in and 200 is not.
bool Contains(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}

// Touches --------------------------------------------------------------------

void CTavrinDlg::OnLButtonDown(UINT, POINT point)
{
    // Read once without the lock: the bridge's thread may change the type meanwhile, and the touch
    // still goes to the screen seen here.
    switch (m_nDisplayType.load()) {
    case DISPLAY_FULL:
        OnTouchFull(point);
        break;
    case DISPLAY_AHU_BAR:
        OnTouchAHUBar(point);
        break;
    case DISPLAY_AUDIO_BAR:
        OnTouchAudioBar(point);
        break;
    default:
        break;
    }
}

void CTavrinDlg::OnLButtonUp(UINT, POINT)
{
    std::lock_guard lock(m_displayLock);
    // Taken before the flag is cleared below, as it decides whether auto-hide is armed again.
    const int wasPressing = m_nLongPress;
    if (m_nLongPressTimer != 0) {
        m_nLongPress = 0;
        StopTimer(&m_nLongPressTimer, TIMER_LONG_PRESS);
    }
    if (wasPressing == 1) {
        SetAutoHideTimerLocked(m_nAutoHide);
        m_nLongPress = 0;
    }
}

void CTavrinDlg::OnTouchFull(POINT point)
{
    const int mode = g_DisplayData.GetAudioMode();
    if (Contains(g_rcHideButton, point)) {
        // In setup the button does nothing, but the touch still ends here.
        if (mode != AUDIO_MODE_SETUP)
            HideDisplay();
        return;
    }
    // Without the notice the touch falls through to the areas below.
    if (Contains(g_rcFirmwareUpdateButton, point) && g_DrawMain.IsFirmwareNoticeShown()) {
        // Modal: the notice is cleared only after the system control has closed.
        OpenSystemControl();
        g_DrawMain.SetFirmwareNotice(0);
        InvalidateFirmwareButton();
        return;
    }
    int notices = 0;
    {
        std::lock_guard lock(m_displayLock);
        if (mode == AUDIO_MODE_OFF && Contains(g_rcLongPressArea, point) && m_nLongPressTimer == 0) {
            // While this is 1, both show methods refuse, so a key cannot change the screen under
            // the finger.
            m_nLongPress = 1;
            m_nLongPressTimer = SetTimer(TIMER_LONG_PRESS, kLongPressPeriod);
            return;
        }
        if (Contains(g_rcTimerButton, point)) {
            // A setting outside 0..3 read from the file starts the cycle again.
            const int setting = m_nAutoHide;
            // Runs 0, 1, 2, 3 and back to 0; a stray 7 also gives 0.
            const int next = setting >= 0 && setting < kAutoHideSettings - 1 ? setting + 1 : 0;
            m_nAutoHide = next;
            SetAutoHideTimerLocked(next);
            // Saved at once, since the next show reads the setting back from the file.
            m_Settings.SetAutoHide(next);
            m_Settings.Save();
            // After the arming above, so that a reading screen stays up whatever the new setting.
            UpdateAutoHideForModeLocked(mode);
            return;
        }
        int bar = DISPLAY_HIDDEN;
        if (Contains(g_rcAudioArea, point) && mode != AUDIO_MODE_SETUP)
            bar = DISPLAY_AUDIO_BAR;
        else if (Contains(g_rcClimateArea, point))
            bar = DISPLAY_AHU_BAR;
        if (bar != DISPLAY_HIDDEN) {
            // Before the show: a shell hold still set would leave the bar without a timer.
            ClearAutoHideStateLocked();
            notices = ShowBarLocked(bar);
            g_DrawMain.SetBarPosition(m_nBarAtTop);
        }
        // A touch that hit no area still counts one notice; going from full to a bar makes two.
        ++notices;
    }
    SendDisplayChanged(notices);
}

void CTavrinDlg::OnTouchAHUBar(POINT point) { OnTouchBar(point, DISPLAY_AHU_BAR); }

void CTavrinDlg::OnTouchAudioBar(POINT point) { OnTouchBar(point, DISPLAY_AUDIO_BAR); }

void CTavrinDlg::OnTouchBar(POINT point, int bar)
{
    if (Contains(g_rcBarHideButton, point)) {
        HideDisplay();
        return;
    }
    int notices = 0;
    {
        std::lock_guard lock(m_displayLock);
        if (Contains(g_rcBarMoveButton, point)) {
            const int barAtTop = m_nBarAtTop == 0 ? 1 : 0;
            // Set before the show, which places the bar by it.
            m_nBarAtTop = barAtTop;
            notices = ShowBarLocked(bar);
            g_DrawMain.SetBarPosition(barAtTop);
            // A fresh copy of the file, so that only the bar's place changes in it and nothing
            // unsaved in m_Settings is written along.
            CSettingsFile file;
            file.SetPath(m_Settings.Path());
            file.Load();
            file.SetBarAtTop(barAtTop);
            file.Save();
            // The member too, or its next save would put the old place back.
            m_Settings.SetBarAtTop(barAtTop);
        } else {
            // Any other point on a bar opens the full screen, with holds dropped so that it hides
            // by itself again.
            ClearAutoHideStateLocked();
            notices = ShowFullLocked();
        }
    }
    SendDisplayChanged(notices);
}

void CTavrinDlg::OpenSystemControl()
{
    {
        // Held only to stop the timers: DoModal runs until the dialog closes, and key handling
        // needs this lock meanwhile.
        std::lock_guard lock(m_displayLock);
        StopTimer(&m_nLongPressTimer, TIMER_LONG_PRESS);
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    }
    CSysCtrlDlgV2 dialog(this);
    // Points to a local, so it is valid only during DoModal; OnClose relies on the null
    // afterwards.
    m_pSysCtrlDlg = &dialog;
    dialog.DoModal();
    m_pSysCtrlDlg = nullptr;
    std::lock_guard lock(m_displayLock);
    m_Settings.Save();
    // The release may have gone to the modal dialog instead of OnLButtonUp; left at 1, the flag
    // would block every show.
    m_nLongPress = 0;
    SetAutoHideTimerLocked(m_nAutoHide);
}

void CTavrinDlg::OnClose()
{
    // The modal dialog is asked to end first, as its loop runs inside OpenSystemControl.
    if (m_pSysCtrlDlg)
        m_pSysCtrlDlg->RequestClose();
    CDialog::OnClose();
}

void CTavrinDlg::InvalidateFirmwareButton()
{
    InvalidateRect(&g_rcFirmwareNotice, FALSE);
    // Paints now instead of waiting for the message queue to empty.
    UpdateWindow();
}
