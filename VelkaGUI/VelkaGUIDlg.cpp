// The main dialog's life: set-up, paint, timers, shell requests, the
// second-instance wake-up and the end.
#include "VelkaGUI/VelkaGUIDlg.h"

#include "CECommonFiles/App/CallObserver.h"
#include "CECommonFiles/App/MainDialogTemplate.h"
#include "CECommonFiles/App/ManagerProcess.h"
#include "CECommonFiles/App/Registry.h"
#include "CECommonFiles/App/SingleInstance.h"
#include "CECommonFiles/Ipc/RegisteredMessages.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUIApp.h"
#include "platform/Trace.h"
#include "platform/afx/CWndDC.h"

#include <cstdint>

namespace {

constexpr const char16_t* kAppVersion = u"V1.5";
constexpr const char16_t* kAppName = u"GS";

}

void (*g_pfnVelkaWindowTitled)() = nullptr;

void RegisterVelkaGUIDialogTemplate() { RegisterMainDialogTemplate(IDD_VELKAGUI_DIALOG); }

CVelkaGUIDlg::CVelkaGUIDlg(CWnd* pParent)
    : CDialog(IDD_VELKAGUI_DIALOG, pParent)
    , m_hIcon(reinterpret_cast<void*>(static_cast<std::uintptr_t>(IDR_VELKAGUI_MAINFRAME)))
{
    RegisterVelkaGUIDialogTemplate();
    OnMessage(WM_INSTANCE_ACTIVATE, [this](WPARAM w, LPARAM l) { return OnActivateRequest(w, l); });
}

// The threads are stopped in OnDestroy; a dialog that never had a window
// stops them here, before the members they use go.
CVelkaGUIDlg::~CVelkaGUIDlg()
{
    m_Transmitter.Stop();
    m_Link.Stop();
}

BOOL CVelkaGUIDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowText(u"VELKA");
    if (g_pfnVelkaWindowTitled)
        g_pfnVelkaWindowTitled();
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    // Without its bitmaps the overlay has nothing to show: it stays hidden,
    // while keys, broadcasts and the registry go on.
    if (!m_Drawing.Init(this, &m_AudioInfo, &m_AHUInfo, &m_ModuleStatus)) {
        Trace("VelkaGUI : the drawing set-up failed at bitmap %d; the overlay stays hidden.\r\n",
            m_Drawing.GetFailedBitmap());
        m_bDrawingReady = false;
    }
    m_Database.SetListener(this);
    m_Link.SetReceiver(&m_Database);
    m_Link.Start();
    m_Transmitter.SetLink(&m_Link);
    m_Transmitter.Start();
    HideDisplay();
    DeleteRegistryRoot();
    WriteAppVersion(kAppVersion);
    WriteAppName(kAppName);
    return TRUE;
}

void CVelkaGUIDlg::OnDestroy()
{
    {
        std::lock_guard lock(m_displayLock);
        KillLongPressTimerLocked();
        KillAutoHideTimerLocked();
    }
    // The transmitter writes through the link: it goes first.
    m_Transmitter.Stop();
    m_Link.Stop();
    DeleteRegistryRoot();
    CDialog::OnDestroy();
    const int state = m_nDisplayState;
    if (state == static_cast<int>(EVelkaDisplay::Full))
        m_Broadcaster.BroadcastPopup(1, 0);
    else if (state == static_cast<int>(EVelkaDisplay::AHUBar))
        m_Broadcaster.BroadcastPopup(0, 0);
}

void CVelkaGUIDlg::OnClose()
{
    CloseServiceDialog();
    CDialog::OnClose();
}

void CVelkaGUIDlg::OnPaint()
{
    CPaintDC dc(this);
    RECT client {};
    GetClientRect(&client);
    std::lock_guard lock(m_recordLock);
    m_Drawing.SetTarget(&dc, client.right - client.left, client.bottom - client.top + zaziziv::kTopMargin);
    m_Drawing.Paint(dc.m_ps.region);
}

// Every paint covers the whole window.
BOOL CVelkaGUIDlg::OnEraseBkgnd(CDC*) { return FALSE; }

void CVelkaGUIDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
    case TIMER_VELKA_AUTO_HIDE:
        // An expiry already queued when another thread stopped the timer is stale.
        if (m_nAutoHideTimer != 0 && m_nLongPress != 1)
            HideDisplay();
        break;
    case TIMER_VELKA_LONG_PRESS:
        OnLongPress();
        break;
    default:
        CDialog::OnTimer(id);
        break;
    }
}

void CVelkaGUIDlg::OnLongPress()
{
    bool autoHideWasRunning = false;
    {
        std::lock_guard lock(m_displayLock);
        if (m_nLongPressTimer.exchange(0) == 0)
            return;
        KillTimer(TIMER_VELKA_LONG_PRESS);
        autoHideWasRunning = m_nAutoHideTimer != 0;
        KillAutoHideTimerLocked();
    }
    RunServiceDialog();
    m_nLongPress = 0;
    if (autoHideWasRunning)
        SetAutoHideTimer();
}

BOOL CVelkaGUIDlg::PreTranslateMessage(MSG* msg)
{
    // A broadcast reaches every top-level window of the thread; the copy
    // addressed to this one is the one that counts.
    if (msg->message != 0 && msg->hwnd == m_hWnd) {
        if (msg->message == WM_SH_VELKADISPLAY) {
            OnShellDisplay(msg->wParam);
            return TRUE;
        }
        if (msg->message == WM_SH_VELKASHOW) {
            OnShellShow(msg->wParam);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

void CVelkaGUIDlg::OnShellShow(WPARAM wParam)
{
    NoteCall("OnShellShow", static_cast<int>(wParam));
    if (wParam == 1) {
        m_nShellHold = 1;
        ShowFull();
    } else {
        HideDisplay();
    }
}

void CVelkaGUIDlg::OnShellDisplay(WPARAM wParam)
{
    NoteCall("OnShellDisplay", static_cast<int>(wParam));
    if (wParam == 1) {
        m_bDisplayAllowed = true;
    } else if (wParam == 0) {
        m_bDisplayAllowed = false;
        HideDisplay();
    }
}

LRESULT CVelkaGUIDlg::OnActivateRequest(WPARAM, LPARAM)
{
    NoteCall("OnActivateRequest");
    ShutdownManagerProcess(std::u16string(kVelkaFolder) + kManagerProcessFile, kManagerDigitsUsed);
    {
        std::lock_guard lock(m_displayLock);
        KillAutoHideTimerLocked();
    }
    ShowFull();
    return 0;
}

std::u16string CVelkaGUIDlg::GetModuleVersionText() const
{
    std::lock_guard lock(m_recordLock);
    return m_strModuleVersion;
}

VuvazidAudioInfo CVelkaGUIDlg::GetAudioInfo() const
{
    std::lock_guard lock(m_recordLock);
    return m_AudioInfo;
}

VuvazidAHUInfo CVelkaGUIDlg::GetAHUInfo() const
{
    std::lock_guard lock(m_recordLock);
    return m_AHUInfo;
}

VuvazidModuleStatusInfo CVelkaGUIDlg::GetModuleStatus() const
{
    std::lock_guard lock(m_recordLock);
    return m_ModuleStatus;
}
