// Dialogs from templates held as data.
//
// A program registers its templates (RegisterDialogTemplate) before it runs
// them. DoModal creates the dialog hidden with its controls, sends
// WM_INITDIALOG, and shows it the first time its loop finds nothing to do,
// unless OnInitDialog showed or hid it itself. A dialog without a parent is
// owned by the application's main window: above it, which stays disabled
// while the dialog runs. Modal loops nest; each passes
// queued messages through PreTranslateMessage. WM_CLOSE ends the dialog as
// IDCANCEL.
#pragma once

#include "platform/afx/CWnd.h"

#include <string>
#include <vector>

inline constexpr DWORD DS_CENTER = 0x0800;

struct DialogItem {
    enum class Kind { Static, GroupBox, PushButton, DefPushButton, ProgressBar };
    Kind kind { Kind::Static };
    int id { -1 }; // -1: a label nobody addresses
    std::u16string text;
    int x { 0 }; // dialog units
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
    DWORD style { 0 }; // SS_CENTER, SS_RIGHT ...
};

struct DialogTemplate {
    UINT id { 0 };
    DWORD style { WS_POPUP };
    int x { 0 }; // dialog units
    int y { 0 };
    int cx { 0 };
    int cy { 0 };
    std::u16string caption;
    std::u16string font { u"MS Sans Serif" };
    int pointSize { 8 };
    std::vector<DialogItem> items;
};

// One row of a template's control table, as resource scripts list them.
inline DialogItem MakeDialogItem(
    DialogItem::Kind kind, int id, const char16_t* text, int x, int y, int cx, int cy, DWORD style = 0)
{
    DialogItem item;
    item.kind = kind;
    item.id = id;
    item.text = text;
    item.x = x;
    item.y = y;
    item.cx = cx;
    item.cy = cy;
    item.style = style;
    return item;
}

// A template's head, as resource scripts give it; the rows follow.
inline DialogTemplate MakeDialogTemplate(UINT id, DWORD style, int cx, int cy, const char16_t* font, int pointSize)
{
    DialogTemplate dialog;
    dialog.id = id;
    dialog.style = style;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.font = font;
    dialog.pointSize = pointSize;
    return dialog;
}

// Replaces a template of the same id.
void RegisterDialogTemplate(DialogTemplate dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT id);

// A template font's base units in pixels: the average character width (the
// mean of the Latin letters, rounded) and the character height, measured on
// the font itself as the windowing system does.
SIZE DialogBaseUnits(const DialogTemplate& dialogTemplate);
// Dialog units to pixels: a base unit is four horizontal and eight vertical
// dialog units (rounded as MapDialogRect rounds).
POINT DialogUnitsToPixels(const DialogTemplate& dialogTemplate, int x, int y);
POINT DialogUnitsToPixels(SIZE baseUnits, int x, int y);

class CDataExchange;

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // The button or code EndDialog gave, or -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void DoDataExchange(CDataExchange* dx);
    // TRUE: controls to members; FALSE: members to controls.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate { 0 };
    CWnd* m_pParentWnd { nullptr };

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnClose() override;

private:
    BOOL CreateFromTemplate(const DialogTemplate& dialogTemplate);
    // The parent, or the application's main window for a dialog without one.
    HWND OwnerWindow() const;
    int RunModalLoop();

    int m_nModalResult { -1 };
    bool m_endModal { false };
    bool m_showAtIdle { false };
};

// Binds members to controls by id, both ways.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_pDlgWnd(dialog)
        , m_bSaveAndValidate(saveAndValidate)
    {
    }
    CWnd* m_pDlgWnd;
    BOOL m_bSaveAndValidate;
};

// Attaches `control` to the dialog's control `id` the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::u16string& value);
