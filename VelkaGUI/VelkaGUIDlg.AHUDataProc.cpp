// The climate unit's reports (link thread) and the climate display rule:
// the record is copied and compared under the record lock, the rule runs
// under the display lock, and the areas of the state it leaves are marked.
#include "VelkaGUI/VelkaGUIDlg.h"

// Differences are settled against m_AHUInfo before the copy overwrites it; after the copy each
// comparison would come out equal. The marks go to the layout that UpdateDisplayForAHU returns,
// not to the one shown when the report came in: a FanSpeed going from 2 to 3 marks the full
// screen's fan area or the bar's, and nothing in another state. `info` must not be null.
int CVelkaGUIDlg::OnAHUStatus(const VuvazidAHUInfo* info)
{
    bool airDirection = false, fanSpeed = false, autoAC = false;
    {
        std::lock_guard lock(m_recordLock);
        airDirection = m_AHUInfo.AirDirection != info->AirDirection;
        fanSpeed = m_AHUInfo.FanSpeed != info->FanSpeed;
        autoAC = m_AHUInfo.AutoAC != info->AutoAC;
        m_AHUInfo = *info;
    }
    // The record is already copied here, so a report refused at this point still supplies the
    // values of later paints; it only skips the display rule and the marks.
    if (!m_bDisplayAllowed || m_nLongPress == 1)
        return 0;
    const int state = UpdateDisplayForAHU(info->ModeByte, info->FlagByte);
    if (state == kDisplayFull) {
        if (airDirection)
            m_Drawing.InvalidateAirDirection();
        if (fanSpeed)
            m_Drawing.InvalidateFanSpeed();
        if (autoAC) {
            m_Drawing.InvalidateAutoAC();
            m_Drawing.InvalidateAHU();
        }
    } else if (state == kDisplayAHUBar) {
        if (airDirection)
            m_Drawing.InvalidateAHUBarAirDirection();
        if (fanSpeed)
            m_Drawing.InvalidateAHUBarFanSpeed();
        if (autoAC) {
            m_Drawing.InvalidateAHUBarAutoAC();
            m_Drawing.InvalidateAHUBar();
        }
    }
    return 1;
}

int CVelkaGUIDlg::OnAHUTemperature(const VuvazidAHUInfo* info)
{
    bool outside = false, left = false, right = false;
    {
        std::lock_guard lock(m_recordLock);
        outside = m_AHUInfo.OutsideTemp != info->OutsideTemp;
        left = m_AHUInfo.LeftTemp != info->LeftTemp;
        right = m_AHUInfo.RightTemp != info->RightTemp;
        m_AHUInfo = *info;
    }
    if (!m_bDisplayAllowed || m_nLongPress == 1)
        return 0;
    const int state = UpdateDisplayForAHU(info->ModeByte, info->FlagByte);
    if (state == kDisplayFull) {
        if (outside)
            m_Drawing.InvalidateOutsideTemp();
        if (left)
            m_Drawing.InvalidateLeftTemp();
        if (right)
            m_Drawing.InvalidateRightTemp();
    } else if (state == kDisplayAHUBar) {
        if (outside)
            m_Drawing.InvalidateAHUBarOutsideTemp();
        if (left)
            m_Drawing.InvalidateAHUBarLeftTemp();
        if (right)
            m_Drawing.InvalidateAHUBarRightTemp();
    }
    return 1;
}

// Copies only, with no display rule and no marks: new values appear with the next paint that
// covers their places.
int CVelkaGUIDlg::OnKeyState(const VuvazidAHUInfo* info)
{
    std::lock_guard lock(m_recordLock);
    m_AHUInfo = *info;
    return 1;
}

int CVelkaGUIDlg::OnHeadlight(const VuvazidAHUInfo* info)
{
    std::lock_guard lock(m_recordLock);
    m_AHUInfo = *info;
    return 1;
}

int CVelkaGUIDlg::UpdateDisplayForAHU(BYTE mode, BYTE flag)
{
    // One hold of the lock covers reading the rule's inputs and applying its decision, so no other
    // holder can change the display in between.
    std::unique_lock lock(m_displayLock);
    const AHUDecision decision
        = DecideAHUDisplay(static_cast<EVelkaDisplay>(m_nDisplayState.load()), m_nAHUHold, m_nAHUBar, mode, flag);
    const int notices = ApplyAHUDecisionLocked(decision);
    // Read before the unlock, so the caller gets the state this decision left; the notices wait
    // until the lock is free.
    const int state = m_nDisplayState;
    lock.unlock();
    SendNotices(notices);
    return state;
}
