// The framework's window class: a C++ object bound to one window handle.
//
// Messages reach an object through WindowProc: first the entries its class
// added with OnMessage/OnCommand (the message map, in the order added), then
// the virtual handlers below, then the default window procedure. Handlers
// that do nothing of their own call Default().
#pragma once

#include "platform/window/Window.h"

#include <functional>
#include <string>
#include <vector>

class CDC;

class CWnd {
public:
    CWnd();
    virtual ~CWnd();
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd { nullptr };
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }

    // The object bound to a handle (created or attached), or null.
    static CWnd* FromHandlePermanent(HWND hwnd);
    // As above, or a temporary object for a handle nobody bound.
    static CWnd* FromHandle(HWND hwnd);
    BOOL Attach(HWND hwnd);
    HWND Detach();

    // A top-level window when `parent` is null, else a child with id `id`.
    BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int cx, int cy,
        HWND parent, UINT id);
    virtual BOOL DestroyWindow();

    BOOL ShowWindow(int command);
    BOOL MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT* rect, BOOL repaint = TRUE);
    static const CWnd wndTop;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
    void BringWindowToTop();
    BOOL SetForegroundWindow();
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    DWORD GetStyle() const;
    int GetDlgCtrlID() const;
    CWnd* GetParent() const;

    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void Invalidate(BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    void UpdateWindow();
    // The caller releases the DC with ReleaseDC.
    CDC* GetDC();
    int ReleaseDC(CDC* dc);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    void SetWindowText(LPCWSTR text);
    std::u16string GetWindowText() const;
    int GetWindowText(LPWSTR buffer, int capacity) const;
    CWnd* GetDlgItem(int id) const;
    void SetDlgItemText(int id, LPCWSTR text);
    std::u16string GetDlgItemText(int id) const;
    void SetIcon(void* icon, BOOL big);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Called for every message taken from the queue for this window or its
    // children before it is dispatched; TRUE when it was handled here.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Offers a queued message to the windows from msg->hwnd up to `stop`.
    static BOOL WalkPreTranslateTree(HWND stop, MSG* msg);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The procedure behind every window the framework creates.
    static LRESULT AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LPCWSTR WindowClassName();

protected:
    // The message map. Entries are looked at in the order added.
    using MessageHandler = std::function<LRESULT(WPARAM, LPARAM)>;
    void OnMessage(UINT message, MessageHandler handler);
    // WM_COMMAND from control `id` with notification `code` (BN_CLICKED ...).
    void OnCommandId(UINT id, UINT code, std::function<void()> handler);
    void OnClicked(UINT id, std::function<void()> handler) { OnCommandId(id, BN_CLICKED, std::move(handler)); }

    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual int OnCreate(CREATESTRUCTW* create);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* dc);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnClose();
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    // After the window is gone; the object may delete itself here.
    virtual void PostNcDestroy() { }

    // The default handling of the message being handled now.
    LRESULT Default();

private:
    struct MapEntry {
        UINT message { 0 };
        MessageHandler handler;
    };
    struct CommandEntry {
        UINT id { 0 };
        UINT code { 0 };
        std::function<void()> handler;
    };
    struct Current {
        UINT message { 0 };
        WPARAM wParam { 0 };
        LPARAM lParam { 0 };
    };
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    std::vector<MapEntry> m_messageMap;
    std::vector<CommandEntry> m_commandMap;
    Current m_current;
};
