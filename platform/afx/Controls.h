// The dialog controls: static text, group box, push button, progress bar.
// Each is a window class of its own; the C++ classes below only wrap a handle
// (bind them with DDX_Control or Attach).
#pragma once

#include "platform/afx/CWnd.h"

#include <string>

inline constexpr LPCWSTR kStaticClass = u"STATIC";
inline constexpr LPCWSTR kButtonClass = u"BUTTON";
inline constexpr LPCWSTR kProgressClass = u"msctls_progress32";

// Safe to call more than once.
void RegisterControlClasses();
// The font the dialog's controls write with (kept for the program's life).
HFONT DialogFont(const std::u16string& face, int pointSize);

class CStatic : public CWnd { };

class CButton : public CWnd {
public:
    // What a tap on the button does: BN_CLICKED to the parent, when enabled.
    void Click() { PostMessage(BM_CLICK); }
};

class CProgressCtrl : public CWnd {
public:
    void SetRange(short low, short high) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(low, high)); }
    void SetRange32(int low, int high) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(low), high); }
    void GetRange(int& low, int& high);
    // The previous position.
    int SetPos(int position) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(position))); }
    int GetPos() { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

// For tests and tools, from any thread: press a dialog's button by id, read a control's text.
BOOL ClickDlgItem(HWND dialog, int id);
std::u16string DlgItemText(HWND dialog, int id);
