// Seams of the window system: the clock its timers run on, observers that
// tests use to record what happened, the program's main window, and the place
// where a message bus can take over windows of other processes.
#pragma once

#include "platform/window/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::window {

// Milliseconds as the timers see them: GetTickCount, or the manual clock.
DWORD Now();

// What the observers are told. Every callback may run on any thread and must
// not call back into the window system.
struct InvalidateRecord {
    HWND hwnd { nullptr };
    bool whole { false }; // InvalidateRect with a null rectangle
    RECT rect {};
    BOOL erase { FALSE };
    DWORD thread { 0 };
};
struct MessageRecord {
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    bool sent { false }; // through SendMessage rather than the queue
};
struct PaintRecord {
    HWND hwnd { nullptr };
    std::vector<RECT> region; // client coordinates
    DWORD time { 0 };
};
struct MessageBoxRecord {
    HWND owner { nullptr };
    std::u16string text;
    std::u16string caption;
    UINT type { 0 };
    int result { 0 };
};

struct Observers {
    std::function<void(const InvalidateRecord&)> on_invalidate;
    // Each message as it reaches a window procedure.
    std::function<void(const MessageRecord&)> on_message;
    std::function<void(const PaintRecord&)> on_end_paint;
    std::function<void(const MessageBoxRecord&)> on_message_box;
};
// Replaces the observers; an empty set stops recording.
void SetObservers(Observers observers);

enum class ProcessAnswer { Answered, Absent, Silent, Refused };

// Windows outside this process (another program's, reached over a bus).
// post/send get HWND_BROADCAST after the local windows had theirs, and any
// handle that is not a local window; find runs when no local window matches.
struct ForeignWindows {
    std::function<BOOL(HWND, UINT, WPARAM, LPARAM)> post;
    std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT* result)> send;
    std::function<HWND(const std::u16string* className, const std::u16string* title)> find;
    std::function<DWORD(HWND, DWORD* processId)> owner;
    // Their top-level windows; EnumWindows offers them after the local ones.
    std::function<std::vector<HWND>()> list;
    // ShowWindow and BringWindowToTop of a handle that is not a local window.
    std::function<BOOL(HWND, int command)> show;
    std::function<BOOL(HWND)> bring_to_top;
    // Whether a process answers within the time given (see AskProcess).
    std::function<ProcessAnswer(DWORD processId, DWORD milliseconds)> ask;
};
void SetForeignWindows(ForeignWindows foreign);

// Whether process `processId` answers over the bus within `milliseconds`. A
// stopped or hung process is Silent; one that is not on the bus (or there is
// no bus) is Absent and tells nothing about its state; Refused when the bus's
// policy did not let the question through, which tells nothing either.
ProcessAnswer AskProcess(DWORD processId, DWORD milliseconds);

// The window that a close request (signal, closed display) goes to.
void SetMainWindow(HWND hwnd);
HWND GetMainWindow();
// PostQuitMessage for thread `threadId`: a quit state of its queue, which
// no full queue refuses and the next loop to look sees; false without a queue.
bool QuitThread(DWORD threadId, int exitCode);

// Called after each EndPaint and each visible change, so a display that shows
// the screen live can present it. Runs on the thread that made the change.
void SetScreenChangedCallback(std::function<void()> callback);

// Called after a top-level window is made, destroyed, renamed or moved in
// the z-order, so the bus publishes titles when they change instead of
// polling. Runs on the thread that made the change, outside the lock.
void SetTopLevelChangedCallback(std::function<void()> callback);

// Top-level windows as the screen shows them, bottom first.
struct ScreenWindow {
    HWND hwnd { nullptr };
    RECT rect {}; // screen coordinates
    bool topmost { false };
    std::u16string title;
};
std::vector<ScreenWindow> VisibleWindows();

// How often the window was explicitly shown or hidden (a dialog shows
// itself at the first idle moment only when its initialisation did neither).
int ShowRequests(HWND hwnd);

// The deepest visible, enabled window under a screen point, or null.
HWND WindowFromScreenPoint(POINT screen);

namespace test {
// Timers follow a clock that only AdvanceClock moves, starting at `start`.
void UseManualClock(DWORD start);
void AdvanceClock(DWORD milliseconds);
void UseRealClock();
// Number of messages waiting in the calling thread's queue.
std::size_t PostedCount();
// Messages sent from other threads that `thread` has not served yet.
std::size_t PendingSentCount(DWORD thread);
// The period of a window's running timer, 0 when it has none of that id.
DWORD TimerPeriod(HWND hwnd, UINT_PTR id);
}

}
