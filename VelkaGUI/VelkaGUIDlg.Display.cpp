// The main dialog's display states: full screen, climate bar and hidden,
// with the auto-hide timer. Called on the UI thread and on the link thread.
#include "VelkaGUI/VelkaGUIDlg.h"

#include "CECommonFiles/App/CallObserver.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"

namespace {

// Full: client row 71 is the screen's top row.
constexpr RECT kFullPlace = MakeRect(0, -zaziziv::kTopMargin, zaziziv::kOverlayWidth, zaziziv::kFullHeight);
constexpr RECT kBarPlace = MakeRect(0, 0, zaziziv::kOverlayWidth, zaziziv::kBarHeight);
// Hidden: a small window at the screen's corner.
constexpr RECT kHiddenPlace = MakeRect(799, 480, 10, 10);

constexpr int kHidden = static_cast<int>(EVelkaDisplay::Hidden);

}

void CVelkaGUIDlg::ShowFull()
{
    NoteCall("ShowFull");
    std::lock_guard lock(m_displayLock);
    ShowFullLocked();
}

void CVelkaGUIDlg::ShowAHUBar()
{
    NoteCall("ShowAHUBar");
    std::lock_guard lock(m_displayLock);
    ShowAHUBarLocked();
}

void CVelkaGUIDlg::HideDisplay()
{
    NoteCall("HideDisplay");
    std::unique_lock lock(m_displayLock);
    const int notices = HideLocked();
    lock.unlock();
    SendNotices(notices);
}

void CVelkaGUIDlg::SetAutoHideTimer()
{
    std::lock_guard lock(m_displayLock);
    SetAutoHideTimerLocked();
}

void CVelkaGUIDlg::SendNotices(int count) const
{
    if (count > 0)
        m_Broadcaster.SendDisplayChanged(count);
}

void CVelkaGUIDlg::ShowFullLocked() { ShowLocked(kDisplayFull); }

void CVelkaGUIDlg::ShowAHUBarLocked() { ShowLocked(kDisplayAHUBar); }

// The paint mode changes before the window moves, so a paint that the move
// brings draws the new state.
void CVelkaGUIDlg::ShowLocked(int state)
{
    if (!m_bDisplayAllowed || !m_bDrawingReady)
        return;
    if (m_nShellHold == 1 || m_nAHUHold == 1)
        KillAutoHideTimerLocked();
    else
        SetAutoHideTimerLocked();
    const bool full = state == kDisplayFull;
    if (m_nDisplayState != state)
        m_Broadcaster.BroadcastPopup(full ? 1 : 0, 1);
    m_Drawing.SetDisplayMode(full ? CZovazodUdozOzar::kModeFull : CZovazodUdozOzar::kModeAHUBar);
    m_nDisplayState = state;
    MoveWindow(full ? &kFullPlace : &kBarPlace, TRUE);
    ShowWindow(SW_SHOW);
    SetForegroundWindow();
}

int CVelkaGUIDlg::HideLocked()
{
    const int state = m_nDisplayState;
    if (state == kDisplayAHUBar)
        m_Broadcaster.BroadcastPopup(0, 0);
    else if (state == kDisplayFull)
        m_Broadcaster.BroadcastPopup(1, 0);
    ShowWindow(SW_HIDE);
    MoveWindow(&kHiddenPlace, FALSE);
    m_Drawing.SetDisplayMode(CZovazodUdozOzar::kModeHidden);
    m_nDisplayState = kHidden;
    KillAutoHideTimerLocked();
    m_nAHUHold = 0;
    m_nAHUBar = 0;
    m_nShellHold = 0;
    return 1;
}

void CVelkaGUIDlg::SetAutoHideTimerLocked()
{
    KillAutoHideTimerLocked();
    if (m_nShellHold == 1 || m_nAHUHold == 1)
        return;
    m_nAutoHideTimer = SetTimer(TIMER_VELKA_AUTO_HIDE, kVelkaAutoHidePeriod);
}

void CVelkaGUIDlg::KillAutoHideTimerLocked()
{
    if (m_nAutoHideTimer.exchange(0) != 0)
        KillTimer(TIMER_VELKA_AUTO_HIDE);
}

void CVelkaGUIDlg::KillLongPressTimerLocked()
{
    if (m_nLongPressTimer.exchange(0) != 0)
        KillTimer(TIMER_VELKA_LONG_PRESS);
}

int CVelkaGUIDlg::ApplyAHUDecisionLocked(const AHUDecision& decision)
{
    if (decision.trace != 0)
        Trace("----%d----\r\n", decision.trace);
    m_nAHUHold = decision.hold;
    m_nAHUBar = decision.bar;
    int notices = 0;
    switch (decision.action) {
    case EAHUAction::ShowFull:
        ShowFullLocked();
        break;
    case EAHUAction::ShowAHUBar:
        ShowAHUBarLocked();
        break;
    case EAHUAction::Hide:
        notices = HideLocked();
        break;
    case EAHUAction::SetAutoHideTimer:
        SetAutoHideTimerLocked();
        break;
    case EAHUAction::None:
        break;
    }
    if (decision.killAutoHideTimer)
        KillAutoHideTimerLocked();
    return notices;
}
