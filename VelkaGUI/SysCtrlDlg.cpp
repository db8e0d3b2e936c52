/*
 * Shows the module's version and model, finds the matching firmware image and runs its download
 * from a button. The click stops the link, starts a manager and sets a timer; each tick drains the
 * manager's messages into the progress bar and status line. The tick that finds the manager
 * finished takes it down, re-enables the buttons, restarts the link and deletes the image if the
 * download completed. A nonzero m_nTimerId or a live m_pManager marks a download in progress and
 * holds back closing.
 */
#include "VelkaGUI/SysCtrlDlg.h"

#include "CECommonFiles/App/FileLength.h"
#include "CECommonFiles/App/ImageRefusal.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/FWDownload/FWDownloaderManager.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/afx/CWinApp.h"

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kTemplateStyle = 0x80080040; // popup, system menu, font set, no caption
constexpr int kTemplateWidth = 281; // dialog units
constexpr int kTemplateHeight = 98;

}

void RegisterSysCtrlDlgTemplate()
{
    using Kind = DialogItem::Kind;
    DialogTemplate dialog = MakeDialogTemplate(
        IDD_SYSCTRL_DLG, kTemplateStyle, kTemplateWidth, kTemplateHeight, u"Microsoft Sans Serif", 12);
    dialog.items = {
        MakeDialogItem(Kind::ProgressBar, IDC_DNLD_PROGRESS, u"", 7, 7, 190, 14, WS_BORDER),
        MakeDialogItem(Kind::PushButton, IDC_DNLD_START, u"F/W 다운로드", 201, 7, 73, 14),
        MakeDialogItem(Kind::Static, IDC_DNLD_STATUS, u"", 7, 24, 190, 12, WS_BORDER),
        MakeDialogItem(Kind::Static, -1, u"다운로드 중에는 전원을 절대로 끄지 마세요.", 7, 47, 158, 8),
        MakeDialogItem(Kind::Static, -1, u"F/W Rev :", 7, 62, 41, 8),
        MakeDialogItem(Kind::Static, -1, u"GUI Rev :", 7, 75, 41, 8),
        MakeDialogItem(Kind::Static, IDC_FW_REVISION, u"N/A", 53, 62, 43, 8),
        MakeDialogItem(Kind::Static, IDC_GUI_REVISION, u"N/A", 53, 75, 43, 8),
        MakeDialogItem(Kind::Static, IDC_MODEL, u"Model : N/A", 112, 62, 77, 8),
        MakeDialogItem(Kind::PushButton, IDCANCEL, u"닫기", 201, 77, 73, 14),
    };
    RegisterDialogTemplate(std::move(dialog));
}

CSysCtrlDlg::CSysCtrlDlg(CVuruzerEdodiv* link, CWnd* parent)
    : CDialog(IDD_SYSCTRL_DLG, parent)
    , m_pLink(link)
{
    // The base class was given only the template's id, so the template has to be registered before
    // the dialog is created.
    RegisterSysCtrlDlgTemplate();
    OnClicked(IDC_DNLD_START, [this] { OnBnClickedDownload(); });
}

CSysCtrlDlg::~CSysCtrlDlg() = default;

void CSysCtrlDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DNLD_PROGRESS, m_Progress);
    DDX_Text(dx, IDC_DNLD_STATUS, m_strStatus);
    DDX_Text(dx, IDC_FW_REVISION, m_strRevision);
    DDX_Text(dx, IDC_MODEL, m_strModel);
}

BOOL CSysCtrlDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    std::u16string version = u"N/A";
    std::u16string model = u"N/A";
    if (m_pLink) {
        // The link must already be running for an answer to arrive within the pause; otherwise the
        // texts stay as the link last had them.
        m_pLink->SendHello();
        Sleep(kHelloPauseMs); // the module's answer updates the texts
        version = m_pLink->GetVersionText();
        model = m_pLink->GetModelName();
    }
    m_strRevision = version;
    m_strModel = u"Model : " + model;
    // Both texts are needed: a known version with model "N/A" still gives 0 and leaves the
    // download button disabled.
    m_bModuleIdentified = version != u"N/A" && model != u"N/A" ? 1 : 0;
    if (!m_bModuleIdentified || !IsFirmwareFileAvailable())
        GetDlgItem(IDC_DNLD_START)->EnableWindow(FALSE);
    // Set directly because DoDataExchange does not carry this control.
    SetDlgItemText(IDC_GUI_REVISION, kGuiRevision);
    // Copies the member texts into the controls, so it comes after they are assigned.
    UpdateData(FALSE);
    m_Progress.SetRange(0, 100);
    return TRUE;
}

bool CSysCtrlDlg::IsPlainModel(const std::u16string& model)
{
    // The name becomes part of a file pattern, where a separator, a wildcard or ".." would change
    // the folder or the match. "AB-1.2" passes, "AB..2" does not.
    if (model.empty() || model.find(u"..") != std::u16string::npos)
        return false;
    return model.find_first_of(u"\\/*?") == std::u16string::npos;
}

BOOL CSysCtrlDlg::FindImage(std::u16string* path)
{
    // Without a link the model is "N/A", whose slash makes IsPlainModel refuse it, so no search is
    // made.
    const std::u16string model = m_pLink ? m_pLink->GetModelName() : u"N/A";
    if (!IsPlainModel(model))
        return FALSE;
    const std::u16string folder = std::u16string(kImageFolder) + u"\\";
    WIN32_FIND_DATAW found {};
    // For model "AB" the pattern ends in "AB-*.bin". The first match is taken; with several, the
    // order in which the file system lists them decides, not the revision.
    const HANDLE find = FindFirstFileW((folder + model + u"-*.bin").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(find);
    if (path)
        *path = folder + found.cFileName;
    return TRUE;
}

BOOL CSysCtrlDlg::IsFirmwareFileAvailable() { return FindImage(nullptr); }

std::unique_ptr<CFWDownloaderManager> CSysCtrlDlg::MakeManager(const std::u16string& imagePath)
{
    return std::make_unique<CFWDownloaderManager>(imagePath.c_str());
}

void CSysCtrlDlg::OnBnClickedDownload()
{
    // The button is disabled during a download, so this is a second guard against starting two
    // managers.
    if (m_nTimerId != 0) {
        AfxMessageBox(u"Could not F/W download. This should be never happened.");
        return;
    }
    std::u16string path;
    if (!FindImage(&path)) {
        AfxMessageBox(u"F/W 화일이 존재하지 않습니다.");
        return;
    }
    std::string why;
    std::FILE* image = platform::OpenRegularFile(path, u"rb", &why);
    // The header's size field holds 32 bits: a larger image cannot be announced.
    if (image && GetFileLength(image) > 0xFFFFFFFFLL)
        why = kImageTooLarge;
    if (image)
        std::fclose(image);
    if (!image || why == kImageTooLarge) {
        Trace("SYSCTRL_DLG : %s can't be sent (%s).\r\n", platform::Utf16ToUtf8(path).c_str(), why.c_str());
        AfxMessageBox(ImageRefusalText(path, why).c_str());
        return;
    }
    // Done before the manager starts, because the controller's Init requires the port to be
    // available.
    if (m_pLink && m_pLink->IsRunning())
        m_pLink->Stop(); // the link closes the port on its way out
    // Matches the bar's reset to 0 below; OnDownloadMessage then skips a first report of 0
    // percent.
    m_nLastPercent = 0;
    m_strLastStatus.clear();
    m_strImagePath = path;
    m_pManager = MakeManager(path);
    m_pManager->Start();
    m_Progress.SetPos(0);
    m_nTimerId = SetTimer(TIMER_DNLD_POLL, kDnldPollMs);
    GetDlgItem(IDC_DNLD_START)->EnableWindow(FALSE);
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
}

void CSysCtrlDlg::Drain()
{
    if (!m_pManager)
        return;
    BYTE message[DownloadMessage::kSize] {};
    DWORD length = 0;
    // Empties the queue on each call, so the messages gathered between two ticks are shown
    // together.
    while (m_pManager->PopMessage(message, &length))
        OnDownloadMessage(message, length);
}

void CSysCtrlDlg::OnTimer(UINT_PTR id)
{
    if (id != TIMER_DNLD_POLL || !m_pManager) {
        CDialog::OnTimer(id);
        return;
    }
    // The flag is read before the last drain. The manager sets it after stopping the controller,
    // so once it is seen nothing more is posted and the Drain below gets the remaining messages.
    if (!m_pManager->IsFinished()) {
        Drain();
        CDialog::OnTimer(id);
        return;
    }
    KillTimer(TIMER_DNLD_POLL);
    m_nTimerId = 0;
    Drain();
    // Outcome and messages belong to the manager, so both are fetched before the reset.
    const EDownloadOutcome outcome = m_pManager->GetOutcome();
    m_pManager->Stop();
    m_pManager.reset();
    GetDlgItem(IDC_DNLD_START)->EnableWindow(TRUE);
    GetDlgItem(IDCANCEL)->EnableWindow(TRUE);
    // Only now, with the manager gone and the port released, can the link take the port back.
    if (m_pLink)
        m_pLink->Start();
    // A failed, stopped or never started download keeps the image for the next try.
    if (outcome == EDownloadOutcome::Completed)
        DeleteFileW(m_strImagePath.c_str());
    // The timer id and the manager are both cleared by now, so OnCancel no longer holds the close
    // back.
    if (m_bCloseRequested)
        OnCancel();
}

void CSysCtrlDlg::OnDownloadMessage(const BYTE* message, DWORD length)
{
    const DecodedDownloadMessage decoded = DecodeDownloadMessage(message, length);
    switch (decoded.kind) {
    case kDownloadProgress:
        // Repeats are dropped: 50, 50, 51 moves the bar twice.
        if (decoded.percent != m_nLastPercent) {
            m_Progress.SetPos(decoded.percent);
            m_nLastPercent = decoded.percent;
        }
        break;
    case kDownloadStatus:
        // A repeated text neither redraws the line nor adds to the trace.
        if (decoded.text != m_strLastStatus) {
            m_strStatus = decoded.text;
            m_strLastStatus = decoded.text;
            SetDlgItemText(IDC_DNLD_STATUS, m_strStatus.c_str());
            // The status line in the trace too: a headless run reads it there.
            Trace("SYSCTRL_DLG : %s\r\n", platform::Utf16ToUtf8(m_strStatus).c_str());
        }
        break;
    case kDownloadStop:
        if (m_nTimerId != 0) {
            KillTimer(TIMER_DNLD_POLL);
            m_nTimerId = 0;
        }
        break;
    default:
        break;
    }
}

void CSysCtrlDlg::RequestClose()
{
    // A download is never cut off; say so, since the end may be half a minute away.
    if (!m_bCloseRequested && (m_nTimerId != 0 || m_pManager))
        Trace("SYSCTRL_DLG : The program ends once the firmware download now running has ended.\r\n");
    // Set before OnCancel, which returns without closing during a download; OnTimer sees the flag
    // at the end and closes then.
    m_bCloseRequested = true;
    OnCancel();
}

void CSysCtrlDlg::OnCancel()
{
    // Either sign is enough: the manager outlives the timer for a few steps in OnTimer, and
    // closing has to wait for both.
    if (m_nTimerId != 0 || m_pManager)
        return;
    CDialog::OnCancel();
}
