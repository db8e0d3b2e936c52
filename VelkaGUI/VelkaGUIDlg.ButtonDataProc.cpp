// The module's status, the head unit's buttons and the module version
// (link thread).
#include "VelkaGUI/VelkaGUIDlg.h"

#include "CECommonFiles/App/CallObserver.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "platform/Trace.h"

namespace {

constexpr int kModeAux = 32;
constexpr int kButtonSeekUp = 8;
constexpr int kButtonSeekDown = 16;

}

int CVelkaGUIDlg::OnIllumination(const VuvazidModuleStatusInfo* info)
{
    {
        std::lock_guard lock(m_recordLock);
        const bool unchanged = m_ModuleStatus.IlluminationOn == info->IlluminationOn
            && m_ModuleStatus.IlluminationLevel == info->IlluminationLevel;
        m_ModuleStatus = *info;
        if (!m_bDisplayAllowed)
            return 0;
        if (unchanged)
            return 1;
    }
    m_Broadcaster.BroadcastIllumination(info->IlluminationOn == 1 ? 1 : 0);
    return 1;
}

// In AUX the seek buttons go to the program playing the AUX source; any
// other button brings up the full screen and restarts its auto-hide time.
int CVelkaGUIDlg::OnButton(int button)
{
    int audioMode = 0;
    {
        std::lock_guard lock(m_recordLock);
        audioMode = m_AudioInfo.AudioMode;
    }
    if (audioMode == kModeAux) {
        if (button == kButtonSeekUp)
            m_Broadcaster.BroadcastSeekUp();
        else if (button == kButtonSeekDown)
            m_Broadcaster.BroadcastSeekDown();
        return 1;
    }
    NoteCall("OnButton", button);
    std::lock_guard lock(m_displayLock);
    const auto state = static_cast<EVelkaDisplay>(m_nDisplayState.load());
    if (m_nAHUHold == 0) {
        if (state == EVelkaDisplay::Hidden) {
            Trace("----5----\r\n");
        } else if (state == EVelkaDisplay::AHUBar) {
            ShowFullLocked();
        }
        SetAutoHideTimerLocked();
    }
    if (static_cast<EVelkaDisplay>(m_nDisplayState.load()) != EVelkaDisplay::Full)
        ShowFullLocked();
    return 1;
}

int CVelkaGUIDlg::OnModuleVersion(int versionTenths)
{
    std::u16string text;
    {
        std::lock_guard lock(m_recordLock);
        if (!m_strModuleVersion.empty())
            return 1;
        m_strModuleVersion = TenthsText(static_cast<BYTE>(versionTenths)); // a byte of 0x2000
        text = m_strModuleVersion;
    }
    WriteModuleVersion(text, TRUE);
    return 1;
}
