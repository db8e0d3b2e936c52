// Stand-ins for the display operations, broadcasts and key handlers until
// they arrive with the display types and inter-process messages. They switch
// the display type as the real ones do and report each call to a hook that
// the tests set; this file goes away when the real ones land.
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"

#include <functional>

std::function<void(const char* name, int value)> g_PendingDisplayCallHook;

namespace {

constexpr int kNoValue = -1; // a call without an argument of its own

void Report(const char* name, int value)
{
    if (g_PendingDisplayCallHook)
        g_PendingDisplayCallHook(name, value);
}

}

void CTavrinDlg::ShowFull(int)
{
    g_DrawMain.SetDisplayType(DISPLAY_FULL);
    m_nDisplayType = DISPLAY_FULL;
    Report("ShowFull", kNoValue);
}

void CTavrinDlg::ShowAHUBar(int)
{
    g_DrawMain.SetDisplayType(DISPLAY_AHU_BAR);
    m_nDisplayType = DISPLAY_AHU_BAR;
    Report("ShowAHUBar", kNoValue);
}

void CTavrinDlg::ShowAudioBar(int)
{
    g_DrawMain.SetDisplayType(DISPLAY_AUDIO_BAR);
    m_nDisplayType = DISPLAY_AUDIO_BAR;
    Report("ShowAudioBar", kNoValue);
}

void CTavrinDlg::UpdateAutoHideForMode(int mode) { Report("UpdateAutoHideForMode", mode); }
void CTavrinDlg::BroadcastSpeakerOn() { Report("BroadcastSpeakerOn", kNoValue); }
void CTavrinDlg::BroadcastSpeakerOff() { Report("BroadcastSpeakerOff", kNoValue); }
void CTavrinDlg::BroadcastAuxOnOff(int on) { Report("BroadcastAuxOnOff", on); }
void CTavrinDlg::BroadcastLcdOnOff(int on) { Report("BroadcastLcdOnOff", on); }
void CTavrinDlg::BroadcastIllumination(int on) { Report("BroadcastIllumination", on); }
void CTavrinDlg::OnKeyRecord(const KeyRecordInfo* record) { Report("OnKeyRecord", record ? record->KeyCode : -1); }
void CTavrinDlg::OnKeyEvent(int type, int) { Report("OnKeyEvent", type); }
