#include "CECommonFiles/App/MainDialogTemplate.h"

#include "platform/afx/CDialog.h"

namespace {

constexpr int kTemplateWidth = 470; // dialog units
constexpr int kTemplateHeight = 395;
constexpr DWORD kTemplateStyle = 0x90080040; // popup, visible, system menu, font set

}

void RegisterMainDialogTemplate(UINT id)
{
    RegisterDialogTemplate(
        MakeDialogTemplate(id, kTemplateStyle, kTemplateWidth, kTemplateHeight, u"MS Sans Serif", 8));
}
