// Touches on the overlay (UI thread): the hide button, the key pad, the
// service corner's long press and the rest of the full screen.
#include "VelkaGUI/VelkaGUIDlg.h"

#include "VelkaGUI/Comm/Zaziziv/ZazizivKeys.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"

namespace {

constexpr std::array<int, 4> kKeyTouchOrderHead { 0, 1, 2, 3 };

}

void CVelkaGUIDlg::OnLButtonDown(UINT, POINT point)
{
    // A touch on the bar, or while hidden, opens the full screen.
    if (m_nDisplayState != static_cast<int>(EVelkaDisplay::Full)) {
        ShowFull();
        return;
    }
    SetAutoHideTimer();
    if (PointInRect(g_rcFullHideButton, point)) {
        HideDisplay();
        return;
    }
    if (PressKeyAt(point))
        return;
    if (PointInRect(g_rcServiceCorner, point)) {
        std::lock_guard lock(m_displayLock);
        if (m_nLongPressTimer == 0) {
            m_nLongPress = 1;
            m_nLongPressTimer = SetTimer(TIMER_VELKA_LONG_PRESS, kVelkaLongPressPeriod);
            return;
        }
    }
    ShowAHUBar();
    SendNotices(1);
}

void CVelkaGUIDlg::OnLButtonUp(UINT, POINT)
{
    {
        std::lock_guard lock(m_displayLock);
        if (m_nLongPressTimer != 0) {
            KillLongPressTimerLocked();
            m_nLongPress = 0;
        }
    }
    m_Link.SendKey(kZazizivKeyRelease);
    m_Drawing.ReleaseKey();
}

BOOL CVelkaGUIDlg::PressKeyAt(POINT point)
{
    int backgroundType = 0;
    {
        std::lock_guard lock(m_recordLock);
        backgroundType = m_AudioInfo.BackgroundType;
    }
    auto tryEntry = [&](int entry) {
        const auto index = static_cast<std::size_t>(entry);
        if (!PointInRect(g_rcKeys[index], point))
            return false;
        // Entries 6 and 7 are keys 5 and 6 drawn from the other pictures.
        m_Drawing.PressKey(entry == 6 || entry == 7 ? entry - 2 : entry);
        m_Link.SendKey(kKeyCodes[index]);
        return true;
    };
    for (int entry : kKeyTouchOrderHead)
        if (tryEntry(entry))
            return TRUE;
    if (backgroundType == 1 || backgroundType == 2) {
        const int first = backgroundType == 1 ? 4 : 6;
        if (tryEntry(first) || tryEntry(first + 1))
            return TRUE;
    }
    for (int entry : kKeyTouchOrderTail)
        if (tryEntry(entry))
            return TRUE;
    return FALSE;
}
