#include "Tavrin/TavrinDlg.h"

#include "CECommonFiles/App/Registry.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Util/Trim.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/StringDataStore.h"
#include "Tavrin/SysCtrlDlgV2.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/DrawMain.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/Sync.h"
#include "platform/Trace.h"
#include "platform/afx/CWndDC.h"

#include <mutex>

namespace {

constexpr int kUiThreadPriority = 251;
constexpr int kTemplateWidth = 470; // dialog units
constexpr int kTemplateHeight = 395;
constexpr DWORD kTemplateStyle = 0x90080040; // popup, visible, system menu, font set
constexpr COLORREF kWorkFill = RGB(0, 0, 0);
constexpr COLORREF kBackgroundFill = RGB(255, 255, 255);
constexpr const char16_t* kAppVersion = u"V 1.1";
constexpr int kOwnVehicle = 61;
// Hidden: off the bottom of the 800x480 screen.
constexpr RECT kHiddenPlace = MakeRect(0, 480, 800, 480);
constexpr RECT kFullPlace = MakeRect(0, -kBarHeight, kFullWidth, kFullHeight);
constexpr int kBarTopY = 0;
constexpr int kBarBottomY = 480 - kBarHeight;
constexpr int kAutoHideSettings = 4; // 0 to 3; 3: none

// The auto-hide period of a setting, 0 for none.
UINT AutoHidePeriod(int setting)
{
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
bool IsReadingMode(int mode)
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

bool Contains(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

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

void RegisterTavrinDialogTemplate()
{
    DialogTemplate dialog;
    dialog.id = IDD_TAVRIN_DIALOG;
    dialog.style = kTemplateStyle;
    dialog.cx = kTemplateWidth;
    dialog.cy = kTemplateHeight;
    dialog.font = u"MS Sans Serif";
    dialog.pointSize = 8;
    RegisterDialogTemplate(std::move(dialog));
}

CTavrinDlg::CTavrinDlg(CWnd* pParent)
    : CDialog(IDD_TAVRIN_DIALOG, pParent)
    , CVelkaBroadcaster(&NoteDisplayCall)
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
        g_DrawMain.Paint(bufferDC);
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

// Display types -------------------------------------------------------------

void CTavrinDlg::ShowFull(int)
{
    NoteDisplayCall("ShowFull");
    std::unique_lock lock(m_displayLock);
    const int notices = ShowFullLocked();
    lock.unlock();
    SendDisplayChanged(notices);
}

void CTavrinDlg::ShowAHUBar(int unused)
{
    NoteDisplayCall("ShowAHUBar");
    ShowBar(DISPLAY_AHU_BAR, unused);
}

void CTavrinDlg::ShowAudioBar(int unused)
{
    NoteDisplayCall("ShowAudioBar");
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
    NoteDisplayCall("UpdateAutoHideForMode", mode);
    std::lock_guard lock(m_displayLock);
    UpdateAutoHideForModeLocked(mode);
}

int CTavrinDlg::ReloadAutoHideLocked()
{
    // A file edited from outside counts from the next show on.
    m_Settings.Load();
    m_nAutoHide = m_Settings.GetAutoHide();
    return m_nAutoHide;
}

int CTavrinDlg::ShowFullLocked()
{
    if (m_nDisplayAllowed == 0 || m_nLongPress == 1)
        return 0;
    if (m_nKeyHold == 1 || m_nShellHold == 1)
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    else
        SetAutoHideTimerLocked(ReloadAutoHideLocked());
    if (m_nDisplayType != DISPLAY_FULL)
        BroadcastPopup(1, -1);
    // The type comes first: shown from the bridge's thread, the window may be
    // painted before ShowWindow returns, and OnPaint draws by this type.
    g_DrawMain.SetDisplayType(DISPLAY_FULL);
    m_nDisplayType = DISPLAY_FULL;
    MoveWindow(&kFullPlace, TRUE);
    ShowWindow(SW_SHOW);
    BringWindowToTop();
    UpdateAutoHideForModeLocked(g_DisplayData.GetAudioMode());
    return 0;
}

int CTavrinDlg::ShowBarLocked(int type)
{
    if (m_nDisplayAllowed == 0 || m_nLongPress == 1)
        return 0;
    if (m_nShellHold == 1)
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    else
        SetAutoHideTimerLocked(ReloadAutoHideLocked());
    const int bar = type == DISPLAY_AHU_BAR ? DISPLAY_AHU_BAR : DISPLAY_AUDIO_BAR;
    int notices = 0;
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
    BroadcastPopup(m_nDisplayType == DISPLAY_FULL ? 1 : 0, -1);
    ShowWindow(SW_HIDE);
    MoveWindow(&kHiddenPlace, TRUE);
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
    StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    if (m_nKeyHold == 1 || m_nShellHold == 1)
        return;
    if (const UINT period = AutoHidePeriod(setting))
        m_nAutoHideTimer = SetTimer(TIMER_AUTO_HIDE, period);
    g_DrawMain.SetAutoHideIndicator(setting);
}

void CTavrinDlg::UpdateAutoHideForModeLocked(int mode)
{
    if ((m_nDisplayType == DISPLAY_FULL || m_nDisplayType == DISPLAY_AUDIO_BAR) && IsReadingMode(mode))
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
}

// Touches --------------------------------------------------------------------

void CTavrinDlg::OnLButtonDown(UINT, POINT point)
{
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
        if (mode != AUDIO_MODE_SETUP)
            HideDisplay();
        return;
    }
    if (Contains(g_rcFirmwareUpdateButton, point) && g_DrawMain.IsFirmwareNoticeShown()) {
        OpenSystemControl();
        g_DrawMain.SetFirmwareNotice(0);
        InvalidateFirmwareButton();
        return;
    }
    int notices = 0;
    {
        std::lock_guard lock(m_displayLock);
        if (mode == AUDIO_MODE_OFF && Contains(g_rcLongPressArea, point) && m_nLongPressTimer == 0) {
            m_nLongPress = 1;
            m_nLongPressTimer = SetTimer(TIMER_LONG_PRESS, kLongPressPeriod);
            return;
        }
        if (Contains(g_rcTimerButton, point)) {
            // A setting outside 0..3 read from the file starts the cycle again.
            const int setting = m_nAutoHide;
            const int next = setting >= 0 && setting < kAutoHideSettings - 1 ? setting + 1 : 0;
            m_nAutoHide = next;
            SetAutoHideTimerLocked(next);
            m_Settings.SetAutoHide(next);
            m_Settings.Save();
            UpdateAutoHideForModeLocked(mode);
            return;
        }
        int bar = DISPLAY_HIDDEN;
        if (Contains(g_rcAudioArea, point) && mode != AUDIO_MODE_SETUP)
            bar = DISPLAY_AUDIO_BAR;
        else if (Contains(g_rcClimateArea, point))
            bar = DISPLAY_AHU_BAR;
        if (bar != DISPLAY_HIDDEN) {
            ClearAutoHideStateLocked();
            notices = ShowBarLocked(bar);
            g_DrawMain.SetBarPosition(m_nBarAtTop);
        }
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
            m_nBarAtTop = barAtTop;
            notices = ShowBarLocked(bar);
            g_DrawMain.SetBarPosition(barAtTop);
            CSettingsFile file;
            file.SetPath(m_Settings.Path());
            file.Load();
            file.SetBarAtTop(barAtTop);
            file.Save();
            // The member too, or its next save would put the old place back.
            m_Settings.SetBarAtTop(barAtTop);
        } else {
            ClearAutoHideStateLocked();
            notices = ShowFullLocked();
        }
    }
    SendDisplayChanged(notices);
}

void CTavrinDlg::OpenSystemControl()
{
    {
        std::lock_guard lock(m_displayLock);
        StopTimer(&m_nLongPressTimer, TIMER_LONG_PRESS);
        StopTimer(&m_nAutoHideTimer, TIMER_AUTO_HIDE);
    }
    CSysCtrlDlgV2 dialog(this);
    m_pSysCtrlDlg = &dialog;
    dialog.DoModal();
    m_pSysCtrlDlg = nullptr;
    std::lock_guard lock(m_displayLock);
    m_Settings.Save();
    m_nLongPress = 0;
    SetAutoHideTimerLocked(m_nAutoHide);
}

void CTavrinDlg::OnClose()
{
    if (m_pSysCtrlDlg)
        m_pSysCtrlDlg->RequestClose();
    CDialog::OnClose();
}

void CTavrinDlg::InvalidateFirmwareButton()
{
    InvalidateRect(&g_rcFirmwareNotice, FALSE);
    UpdateWindow();
}
