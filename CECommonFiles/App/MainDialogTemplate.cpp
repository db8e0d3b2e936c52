#include "CECommonFiles/App/MainDialogTemplate.h"

#include "platform/afx/CDialog.h"

namespace {

constexpr int kTemplateWidth = 470; // dialog units
constexpr int kTemplateHeight = 395;
constexpr DWORD kTemplateStyle = 0x90080040; // popup, visible, system menu, font set

}

void RegisterMainDialogTemplate(UINT id)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.style = kTemplateStyle;
    dialog.cx = kTemplateWidth;
    dialog.cy = kTemplateHeight;
    dialog.font = u"MS Sans Serif";
    dialog.pointSize = 8;
    RegisterDialogTemplate(std::move(dialog));
}
