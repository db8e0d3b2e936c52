#include "Tavrin/SysCtrlDlgV2.h"

#include "Tavrin/TavrinDlg.h"

namespace {

constexpr DWORD kTemplateStyle = 0x80080040; // popup, system menu, font set, no caption
constexpr int kTemplateWidth = 342; // dialog units
constexpr int kTemplateHeight = 205;

}

void RegisterSysCtrlDialogTemplate()
{
    DialogTemplate dialog;
    dialog.id = IDD_SYSCTRL_DIALOG;
    dialog.style = kTemplateStyle;
    dialog.cx = kTemplateWidth;
    dialog.cy = kTemplateHeight;
    dialog.font = u"굴림";
    dialog.pointSize = 10;
    DialogItem close;
    close.kind = DialogItem::Kind::PushButton;
    close.id = IDCANCEL;
    close.text = u"닫기";
    close.x = 227;
    close.y = 158;
    close.cx = 98;
    close.cy = 37;
    dialog.items.push_back(close);
    RegisterDialogTemplate(std::move(dialog));
}

CSysCtrlDlgV2::CSysCtrlDlgV2(CTavrinDlg* mainDialog)
    : CDialog(IDD_SYSCTRL_DIALOG, mainDialog)
    , m_pMainDialog(mainDialog)
{
    RegisterSysCtrlDialogTemplate();
}

CSysCtrlDlgV2::~CSysCtrlDlgV2() = default;

BOOL CSysCtrlDlgV2::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}
