// Windows that record what reaches them, and the observers' records.
#pragma once

#include "platform/Sync.h"
#include "platform/graphics/Gdi.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace velka::test {

// Everything the window system reported while alive.
class WindowRecorder {
public:
    WindowRecorder()
    {
        platform::window::Observers o;
        o.on_message = [this](const platform::window::MessageRecord& r) {
            std::lock_guard lock(mutex);
            messages.push_back(r);
        };
        o.on_end_paint = [this](const platform::window::PaintRecord& r) {
            std::lock_guard lock(mutex);
            paints.push_back(r);
        };
        o.on_invalidate = [this](const platform::window::InvalidateRecord& r) {
            std::lock_guard lock(mutex);
            invalidations.push_back(r);
        };
        o.on_message_box = [this](const platform::window::MessageBoxRecord& r) {
            std::lock_guard lock(mutex);
            boxes.push_back(r);
        };
        platform::window::SetObservers(std::move(o));
    }
    ~WindowRecorder() { platform::window::SetObservers({}); }
    WindowRecorder(const WindowRecorder&) = delete;
    WindowRecorder& operator=(const WindowRecorder&) = delete;

    // Messages that reached `hwnd`, in order, without the ones in `skip`.
    std::vector<UINT> MessagesOf(HWND hwnd, std::vector<UINT> skip = { WM_ERASEBKGND }) const
    {
        std::lock_guard lock(mutex);
        std::vector<UINT> out;
        for (const auto& m : messages) {
            if (m.hwnd == hwnd && std::find(skip.begin(), skip.end(), m.message) == skip.end())
                out.push_back(m.message);
        }
        return out;
    }
    std::vector<platform::window::PaintRecord> PaintsOf(HWND hwnd) const
    {
        std::lock_guard lock(mutex);
        std::vector<platform::window::PaintRecord> out;
        for (const auto& p : paints) {
            if (p.hwnd == hwnd)
                out.push_back(p);
        }
        return out;
    }
    void Clear()
    {
        std::lock_guard lock(mutex);
        messages.clear();
        paints.clear();
        invalidations.clear();
        boxes.clear();
    }

    mutable std::mutex mutex;
    std::vector<platform::window::MessageRecord> messages;
    std::vector<platform::window::PaintRecord> paints;
    std::vector<platform::window::InvalidateRecord> invalidations;
    std::vector<platform::window::MessageBoxRecord> boxes;
};

// A plain window class: paints itself in the colour kept in its user data,
// closes by destroying itself, answers WM_APP with lParam + 1.
inline LRESULT PlainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
        FillRect(hdc, &client, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_APP:
        return lParam + 1;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

inline HWND MakePlainWindow(
    const char16_t* title, RECT rect, bool visible, COLORREF colour = RGB(10, 20, 30), DWORD exStyle = 0)
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASSW cls;
        cls.lpfnWndProc = &PlainWindowProc;
        cls.lpszClassName = u"PlainTestWindow";
        RegisterClassW(&cls);
    });
    HWND hwnd = CreateWindowExW(exStyle, u"PlainTestWindow", title, WS_POPUP, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    if (visible)
        ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

// Dispatches everything the calling thread has to do right now.
inline int PumpUntilIdle()
{
    int count = 0;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&msg);
        ++count;
    }
    return count;
}

// Waits until `done`, a failure when it does not come within the case's
// budget.
template <typename Predicate>
void WaitUntil(Predicate done)
{
    const std::function<bool()> condition = done;
    if (!WaitUntil(condition, CaseBudgetLeft(), std::chrono::milliseconds(1)))
        ADD_FAILURE() << "still waiting when the case's budget ran out";
}

}
