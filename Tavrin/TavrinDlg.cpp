#include "Tavrin/TavrinDlg.h"

#include "CECommonFiles/App/MainDialogTemplate.h"
#include "CECommonFiles/App/Registry.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Util/Trim.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Sync.h"
#include "platform/Trace.h"
#include "platform/afx/CWndDC.h"

#include <mutex>

namespace {

constexpr int kUiThreadPriority = 251;
constexpr COLORREF kWorkFill = RGB(0, 0, 0);
constexpr COLORREF kBackgroundFill = RGB(255, 255, 255);
constexpr const char16_t* kAppVersion = u"V 1.1";
constexpr int kOwnVehicle = 61;

std::u16string AppNameText()
{
    std::u16string code = g_DeviceTable[kVehicleCodeRow + kOwnVehicle];
    const auto first = code.find_first_not_of(u'_');
    if (first == std::u16string::npos)
        return {};
    return code.substr(first, code.find_last_not_of(u'_') - first + 1);
}

bool IsLoadingMode(int mode)
{
    return mode == AUDIO_MODE_CD_READING || mode == AUDIO_MODE_CD_LOADING || mode == AUDIO_MODE_USB_READING
        || mode == AUDIO_MODE_IPOD_READING;
}

}

void (*g_pfnMainWindowTitled)() = nullptr;

void RegisterTavrinDialogTemplate() { RegisterMainDialogTemplate(IDD_TAVRIN_DIALOG); }

CTavrinDlg::CTavrinDlg(CWnd* pParent)
    : CDialog(IDD_TAVRIN_DIALOG, pParent)
    // The icon resource is a stand-in: the display has no title bar to show it.
    , m_hIcon(reinterpret_cast<void*>(static_cast<std::uintptr_t>(IDR_MAINFRAME)))
{
    RegisterTavrinDialogTemplate();
    g_StringDataStore.Clear();
    g_StringDataStore.Init();
    OnMessage(WM_INSTANCE_ACTIVATE, [this](WPARAM w, LPARAM l) { return OnActivateRequest(w, l); });
}

CTavrinDlg::~CTavrinDlg() = default;

void CTavrinDlg::DoDataExchange(CDataExchange* dx) { CDialog::DoDataExchange(dx); }

BOOL CTavrinDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    SetWindowText(u"VELKA");
    if (g_pfnMainWindowTitled)
        g_pfnMainWindowTitled();
    CeSetThreadPriority(GetCurrentThread(), kUiThreadPriority);
    SetWindowPos(&wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);

    if (!CreateBuffers()) {
        // Without buffers nothing can be drawn: keep the window out of the way
        // rather than blank over the navigation screen.
        Trace("TAVRIN : the drawing buffers could not be made; the overlay stays hidden.\r\n");
        ShowWindow(SW_HIDE);
        return FALSE;
    }
    m_ImageRenderThread.SetTarget(&g_DrawMain);
    m_ImageRenderThread.Start();
    // Without a bridge the program runs on without car data.
    StartBridge();
    {
        std::lock_guard lock(m_displayLock);
        // The program's folder and name stay while it runs: the file's path is
        // worked out once, not at every show.
        m_Settings.SetPath(m_Settings.Path());
        m_Settings.Load();
        m_nClockTimer = SetTimer(TIMER_CLOCK, kClockPeriod);
        m_nBarAtTop = m_Settings.GetBarAtTop();
    }
    g_DrawMain.SetBarPosition(m_nBarAtTop);
    DeleteRegistryRoot();
    WriteAppVersion(kAppVersion);
    WriteAppName(AppNameText());
    HideDisplay();
    return TRUE;
}

BOOL CTavrinDlg::CreateBuffers()
{
    CDC* windowDC = GetDC();
    if (!windowDC)
        return FALSE;
    const BOOL created = m_FullWorkBuffer.Create(windowDC, kFullWidth, kFullHeight, kWorkFill)
        && m_SpareFullBuffer.Create(windowDC, kFullWidth, kFullHeight, kWorkFill)
        && m_FullBackgroundBuffer.Create(windowDC, kFullWidth, kFullHeight, kBackgroundFill)
        && m_BarWorkBuffer.Create(windowDC, kBarWidth, kBarHeight, kWorkFill)
        && m_BarBackgroundBuffer.Create(windowDC, kBarWidth, kBarHeight, kBackgroundFill);
    ReleaseDC(windowDC);
    if (!created)
        return FALSE;
    if (!g_DrawMain.Init(this, &m_FullWorkBuffer, &m_FullBackgroundBuffer, &m_BarWorkBuffer, &m_BarBackgroundBuffer,
            &g_DisplayData, &g_StringDataStore))
        return FALSE;
    g_DrawMain.DrawBackground();
    g_DrawMain.CopyBackground();
    g_DrawMain.DrawBarBackground();
    g_DrawMain.CopyBarBackground();
    return TRUE;
}

void CTavrinDlg::StartAnimationTimer()
{
    if (m_nAnimationTimer == 0)
        m_nAnimationTimer = SetTimer(TIMER_ANIMATION, kAnimationPeriod);
}

BOOL CTavrinDlg::WriteAppName(const std::u16string& text) { return m_RegistryValues.WriteAppName(text); }

BOOL CTavrinDlg::WriteAppVersion(const std::u16string& text) { return m_RegistryValues.WriteAppVersion(text); }

BOOL CTavrinDlg::WriteModuleVersion(const std::u16string& text, BOOL prefix)
{
    return m_RegistryValues.WriteModuleVersion(text, prefix);
}

void CTavrinDlg::StopTimer(UINT_PTR* timerId, UINT id)
{
    if (*timerId == 0)
        return;
    KillTimer(id);
    *timerId = 0;
}

void CTavrinDlg::StopTimer(std::atomic<UINT_PTR>* timerId, UINT id)
{
    if (timerId->exchange(0) != 0)
        KillTimer(id);
}

void CTavrinDlg::OnDestroy()
{
    // The picture is never drawn after this, and the bridge's object goes
    // before the dialog it calls back.
    m_ImageRenderThread.Stop();
    StopTimer(&m_nClockTimer, TIMER_CLOCK);
    {
        std::lock_guard lock(m_displayLock);
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    }
    StopTimer(&m_nAnimationTimer, TIMER_ANIMATION);
    StopBridge();
    DeleteRegistryRoot();
    CDialog::OnDestroy();
}

void CTavrinDlg::OnPaint()
{
    CPaintDC dc(this);
    RECT client {};
    GetClientRect(&client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;

    CDrawingMemoryBuffer* buffer = nullptr;
    int copyHeight = 0;
    switch (m_nDisplayType.load()) {
    case DISPLAY_FULL:
        buffer = &m_FullWorkBuffer;
        copyHeight = kFullHeight;
        break;
    case DISPLAY_AHU_BAR:
    case DISPLAY_AUDIO_BAR:
        buffer = &m_BarWorkBuffer;
        copyHeight = kBarHeight;
        break;
    default:
        return;
    }
    CDC* bufferDC = buffer->GetDC();
    if (!bufferDC)
        return;
    {
        std::lock_guard lock(CDisplayData::DataLock());
        g_DrawMain.SetTarget(bufferDC, width, height, kBarHeight);
        g_DrawMain.Paint(bufferDC, dc.m_ps.region);
    }
    dc.BitBlt(0, 0, kFullWidth, copyHeight, bufferDC, 0, 0, SRCCOPY);
}

// Every paint covers the whole window from a buffer.
BOOL CTavrinDlg::OnEraseBkgnd(CDC*) { return FALSE; }

void CTavrinDlg::OnTimer(UINT_PTR id)
{
    switch (id) {
    // An expiry already queued when another thread stopped the timer is stale.
    case TIMER_AUTO_HIDE:
        if (GetAutoHideTimer() != 0)
            HideDisplay();
        break;
    case TIMER_LONG_PRESS:
        if (GetLongPressTimer() != 0)
            OpenSystemControl();
        break;
    case TIMER_CLOCK:
        g_DrawMain.OnClockTick(CTime::GetCurrentTime());
        break;
    case TIMER_BRIDGE_RETRY:
        RetryBridge();
        break;
    case TIMER_ANIMATION: {
        StopTimer(&m_nAnimationTimer, TIMER_ANIMATION);
        const int mode = g_DisplayData.GetAudioMode();
        if (IsLoadingMode(mode)) {
            g_DrawMain.InvalidateLoadingAnimation();
            m_nAnimationTimer = SetTimer(TIMER_ANIMATION, kAnimationPeriod);
        } else if (mode == AUDIO_MODE_SETUP) {
            g_DrawMain.InvalidateDownloadAnimation();
            m_nAnimationTimer = SetTimer(TIMER_ANIMATION, kAnimationPeriod);
        }
        break;
    }
    default:
        break;
    }
    CDialog::OnTimer(id);
}

UINT_PTR CTavrinDlg::GetAutoHideTimer() const
{
    std::lock_guard lock(m_displayLock);
    return m_nAutoHideTimer;
}

UINT_PTR CTavrinDlg::GetLongPressTimer() const
{
    std::lock_guard lock(m_displayLock);
    return m_nLongPressTimer;
}
