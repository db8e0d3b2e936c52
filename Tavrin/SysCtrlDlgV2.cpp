/*
 * Shows the identities of program and module and runs the firmware update. The update hands the
 * port from the bridge to a runner thread, whose reports are stored under m_reportLock and
 * announced by posted messages, so that the controls are touched on the UI thread alone. A poll
 * timer notices the end, cleans up and restarts the bridge. A nonzero m_nPollTimer stands for
 * "download under way" and holds off both a second start and closing.
 */
#include "Tavrin/SysCtrlDlgV2.h"

#include "CECommonFiles/App/ImageRefusal.h"
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "Tavrin/ModulePath.h"
#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/afx/CWinApp.h"

#include <cstdio>

namespace {

constexpr DWORD kTemplateStyle = 0x80080040; // popup, system menu, font set, no caption
constexpr int kTemplateWidth = 342; // dialog units
constexpr int kTemplateHeight = 205;

// What this program is built for: maker 4, unit 1, vehicle 61.
constexpr int kOwnMakerIndex = 4;
constexpr int kOwnUnit = 1;
constexpr int kOwnVehicleIndex = 61;
constexpr const char16_t* kProgramVersion = u"V 1.1";

constexpr int kFirmwarePort = 4;
constexpr int kFirmwareBlockSize = 64;

}

void RegisterSysCtrlDialogTemplate()
{
    using Kind = DialogItem::Kind;
    DialogTemplate dialog
        = MakeDialogTemplate(IDD_SYSCTRL_DIALOG, kTemplateStyle, kTemplateWidth, kTemplateHeight, u"굴림", 10);
    // Position and size are in dialog units. Items with id -1 are fixed labels and frames; the
    // "N/A" texts stay visible where OnInitDialog has no main dialog to ask.
    dialog.items = {
        MakeDialogItem(Kind::GroupBox, -1, u"벨카 모델/버젼", 7, 9, 325, 71),
        MakeDialogItem(Kind::Static, -1, u"모델", 13, 23, 29, 8),
        MakeDialogItem(Kind::Static, -1, u"버젼", 189, 23, 27, 8),
        MakeDialogItem(Kind::Static, -1, u"벨카 프로그램", 13, 38, 52, 8),
        MakeDialogItem(Kind::Static, IDC_PROGRAM_IDENTITY, u"N/A", 70, 38, 110, 8),
        MakeDialogItem(Kind::Static, -1, u"벨카 프로그램", 189, 38, 57, 8),
        MakeDialogItem(Kind::Static, IDC_PROGRAM_VERSION, u"N/A", 260, 38, 64, 8),
        MakeDialogItem(Kind::Static, -1, u"벨카 모듈", 13, 53, 53, 8),
        MakeDialogItem(Kind::Static, IDC_MODULE_IDENTITY, u"N/A", 70, 53, 110, 8),
        MakeDialogItem(Kind::Static, -1, u"벨카 모듈 펌웨어", 189, 53, 66, 8),
        MakeDialogItem(Kind::Static, IDC_FW_MODULE_VERSION, u"N/A / N/A", 260, 53, 60, 10),
        MakeDialogItem(Kind::Static, IDC_FW_IDENTITY, u"N/A [N/A]", 70, 66, 110, 8),
        MakeDialogItem(Kind::GroupBox, -1, u"벨카 펌웨어 업데이트", 7, 84, 325, 71),
        MakeDialogItem(Kind::Static, -1, u"경고 ! 업데이트 중에는 전원을 절대로 끄지 마세요.", 13, 99, 237, 10),
        MakeDialogItem(Kind::ProgressBar, IDC_FW_PROGRESS, u"", 13, 114, 208, 17),
        MakeDialogItem(Kind::Static, IDC_FW_STATUS, u"Static", 13, 136, 208, 12),
        MakeDialogItem(Kind::PushButton, IDC_FW_START_UPDATE, u"벨카 펌웨어 업데이트 시작", 227, 112, 98, 37),
        MakeDialogItem(Kind::PushButton, IDCANCEL, u"닫기", 227, 158, 98, 37),
    };
    RegisterDialogTemplate(std::move(dialog));
}

CSysCtrlDlgV2::CSysCtrlDlgV2(CTavrinDlg* mainDialog)
    : CDialog(IDD_SYSCTRL_DIALOG, mainDialog)
    , m_pMainDialog(mainDialog)
{
    // The base class got just the template's id, so the template itself must be registered before
    // DoModal needs it.
    RegisterSysCtrlDialogTemplate();
    OnClicked(IDC_FW_START_UPDATE, [this] { OnBnClickedStartUpdate(); });
    // The CWnd:: prefix is needed: the sink's own OnMessage(LPCWSTR) hides the base class's method
    // of that name.
    CWnd::OnMessage(WM_FW_DNLD_PROGRESS, [this](WPARAM w, LPARAM l) { return OnDownloadProgress(w, l); });
    CWnd::OnMessage(WM_FW_DNLD_MESSAGE, [this](WPARAM w, LPARAM l) { return OnDownloadMessage(w, l); });
}

// The runner's thread reports into the members below it: it ends first.
CSysCtrlDlgV2::~CSysCtrlDlgV2() { m_runner.Stop(); }

void CSysCtrlDlgV2::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_FW_PROGRESS, m_progress);
    DDX_Text(dx, IDC_FW_STATUS, m_strStatus);
    DDX_Text(dx, IDC_FW_MODULE_VERSION, m_strModuleVersion);
    DDX_Text(dx, IDC_FW_IDENTITY, m_strIdentity);
}

BOOL CSysCtrlDlgV2::OnInitDialog()
{
    CDialog::OnInitDialog();
    {
        // From here on the sink has a window to post to; the lock is needed because it reads the
        // handle on the runner's thread.
        std::lock_guard lock(m_reportLock);
        m_hReportWnd = m_hWnd;
    }
    if (m_pMainDialog) {
        const std::u16string version = m_pMainDialog->GetModuleVersion();
        // "1.23" is shown as "V 1.23", while an unknown version stays a plain "N/A".
        m_strModuleVersion = version == u"N/A" ? version : u"V " + version;
        SetDlgItemText(IDC_FW_MODULE_VERSION, m_strModuleVersion.c_str());
        m_strIdentity = m_pMainDialog->GetFirmwarePrefix() + u" [" + m_pMainDialog->GetModuleModel() + u"]";
        SetDlgItemText(IDC_FW_IDENTITY, m_strIdentity.c_str());
        // Unit 1 is printed with two digits, so the text reads "<maker>-01, <vehicle>".
        SetDlgItemText(IDC_PROGRAM_IDENTITY,
            platform::FormatText(
                u"%s-%02d, %s", GetNaviMakerName(kOwnMakerIndex), kOwnUnit, GetVehicleTypeName(kOwnVehicleIndex))
                .c_str());
        SetDlgItemText(IDC_MODULE_IDENTITY,
            platform::FormatText(u"%s-%02d, %s", GetNaviMakerName(m_pMainDialog->GetModuleMakerIndex()),
                m_pMainDialog->GetModuleProductNumber(), GetVehicleTypeName(m_pMainDialog->GetModuleVehicleIndex()))
                .c_str());
    }
    SetDlgItemText(IDC_PROGRAM_VERSION, platform::FormatText(u"%s", kProgramVersion).c_str());
    m_progress.SetRange(0, 100);
    return TRUE;
}

void CSysCtrlDlgV2::OnBnClickedStartUpdate()
{
    m_strImagePath.clear();
    if (m_nPollTimer != 0) {
        AfxMessageBox(u"Could not F/W download. This should be never happened.");
        return;
    }
    std::u16string directory;
    if (!GetModuleDirectory(&directory))
        return;
    std::u16string path;
    if (!m_pMainDialog || !m_pMainDialog->FindFirmwareFile(directory, &path)) {
        AfxMessageBox(u"F/W 화일이 존재하지 않습니다.");
        return;
    }
    // The download's own test of the image: an empty one, one too large for
    // the size field or no regular file is as good as none.
    long long size = 0;
    std::string why;
    // Opened just to learn whether it can be sent; the download is given the path, not this
    // handle.
    std::FILE* image = FWOpenImage(path, &size, &why);
    if (!image) {
        Trace("FW : %s can't be sent (%s).\r\n", platform::Utf16ToUtf8(path).c_str(), why.c_str());
        AfxMessageBox(ImageRefusalText(path, why).c_str());
        return;
    }
    std::fclose(image);

    // Every refusal above returns before this point, so an image that is missing or unusable
    // leaves the bridge running.
    m_pMainDialog->StopBridge(); // the port gets a single user
    {
        // Reset before the start, since the runner's thread may report at once. Clearing the text
        // also lets the same message as in the last run count as new.
        std::lock_guard lock(m_reportLock);
        m_nProgress = 0;
        m_strMessage.clear();
        m_bSucceeded = false;
    }
    // Port, image and block size in one string, such as "4|D:\Navi\image.bin|64".
    const std::u16string parameter = platform::FormatText(u"%d|%s|%d", kFirmwarePort, path.c_str(), kFirmwareBlockSize);
    // The sink is set before the start so that the first report is not lost.
    m_runner.GetManager().SetSink(this);
    if (m_runner.Initialize() != 1 || m_runner.Start(parameter.c_str()) != 1) {
        m_runner.Stop();
        // No download: the car data must not stay away until the next one.
        m_pMainDialog->StartBridge();
        return;
    }
    // Reports made since the start are posted and handled after this method returns, so this zero
    // can't wipe them out.
    m_progress.SetPos(0);
    if (m_nPollTimer != 0)
        KillTimer(TIMER_DOWNLOAD_POLL);
    GetDlgItem(IDC_FW_START_UPDATE)->EnableWindow(FALSE);
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    // From here on OnCancel refuses to close, until OnTimer has seen the runner stop and sets the
    // timer id back to 0.
    m_nPollTimer = SetTimer(TIMER_DOWNLOAD_POLL, kDownloadPollPeriod);
    m_strImagePath = path;
}

void CSysCtrlDlgV2::OnTimer(UINT_PTR id)
{
    // A tick during the download does nothing here, so its end is noticed up to about a second
    // late.
    if (id == TIMER_DOWNLOAD_POLL && !m_runner.IsRunning()) {
        KillTimer(TIMER_DOWNLOAD_POLL);
        // Must be 0 before the OnCancel below, which otherwise returns without closing.
        m_nPollTimer = 0;
        // The runner is stopped before StartBridge, so that download and bridge don't share the
        // port.
        m_runner.Stop();
        GetDlgItem(IDC_FW_START_UPDATE)->EnableWindow(TRUE);
        GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
        m_progress.SetPos(100); // whatever the outcome: the status text tells it
        bool succeeded = false;
        {
            std::lock_guard lock(m_reportLock);
            succeeded = m_bSucceeded;
        }
        // A failed download keeps the image, so the update can be tried again.
        if (succeeded && !m_strImagePath.empty())
            DeleteFileW(m_strImagePath.c_str());
        if (m_pMainDialog)
            m_pMainDialog->StartBridge();
        // A close asked for during the download is carried out now, after the bridge has been
        // started again.
        if (m_bCloseRequested)
            OnCancel();
    }
    CDialog::OnTimer(id);
}

void CSysCtrlDlgV2::RequestClose()
{
    // A download is never cut off; say so, since its end may be half a minute away.
    if (!m_bCloseRequested && m_nPollTimer != 0)
        Trace("SYSCTRL_DLG : The program ends once the firmware download now running has ended.\r\n");
    // Set before OnCancel: while a download runs that call returns at once, and OnTimer finds the
    // flag later.
    m_bCloseRequested = true;
    OnCancel();
}

void CSysCtrlDlgV2::OnDestroy()
{
    {
        // Reports that arrive after this are still stored but no longer posted.
        std::lock_guard lock(m_reportLock);
        m_hReportWnd = nullptr;
    }
    CDialog::OnDestroy();
}

void CSysCtrlDlgV2::OnCancel()
{
    // Closing now would abort the download and leave the bridge stopped.
    if (m_nPollTimer != 0)
        return;
    // Reached with no download under way. A request turned away above is not noted here;
    // RequestClose sets the flag that OnTimer acts on.
    CDialog::OnCancel();
}

void CSysCtrlDlgV2::OnProgress(int percent)
{
    // Only the low byte counts: 0x132 is taken as 0x32, 50 percent.
    const int low = percent & 0xFF;
    HWND window = nullptr;
    {
        std::lock_guard lock(m_reportLock);
        // An unchanged value posts nothing. A first report of 0 is dropped too, as the start
        // already set both the value and the bar to 0.
        if (low == m_nProgress)
            return;
        m_nProgress = low;
        window = m_hReportWnd;
    }
    // Posted after the lock is released and without waiting, so the runner's thread is not held up
    // by the UI thread.
    if (window)
        ::PostMessageW(window, WM_FW_DNLD_PROGRESS, 0, 0);
}

void CSysCtrlDlgV2::OnMessage(LPCWSTR text)
{
    // A null text counts as an empty one.
    const std::u16string message = text ? text : u"";
    HWND window = nullptr;
    {
        std::lock_guard lock(m_reportLock);
        if (message == m_strMessage)
            return;
        m_strMessage = message;
        // Success is known by this one text alone. The flag then stays set, whatever texts follow,
        // until the next start clears it.
        if (message == kFWTextDone)
            m_bSucceeded = true;
        window = m_hReportWnd;
    }
    if (window)
        ::PostMessageW(window, WM_FW_DNLD_MESSAGE, 0, 0);
}

LRESULT CSysCtrlDlgV2::OnDownloadProgress(WPARAM, LPARAM)
{
    int progress = 0;
    {
        std::lock_guard lock(m_reportLock);
        // The message carries no value: the newest one is read here, so two quick reports may both
        // show the later number.
        progress = m_nProgress;
    }
    m_progress.SetPos(progress);
    return 0;
}

LRESULT CSysCtrlDlgV2::OnDownloadMessage(WPARAM, LPARAM)
{
    std::u16string shown;
    {
        std::lock_guard lock(m_reportLock);
        // Copied out so that tracing and the control's update run without the lock. A text
        // replaced before this runs is never shown.
        shown = m_strMessage;
    }
    // The status line in the trace too: headless, it is the only word on how an update ended.
    if (shown != m_strStatus)
        Trace("SYSCTRL_DLG : %s\r\n", platform::Utf16ToUtf8(shown).c_str());
    // Kept for the comparison above: a second message that finds the same text is not traced
    // again.
    m_strStatus = shown;
    SetDlgItemText(IDC_FW_STATUS, m_strStatus.c_str());
    return 0;
}
