// Inside the window system: the window table, the per-thread queues and the
// one lock that guards both. Only platform/window includes this.
#pragma once

#include "platform/graphics/Surface.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHooks.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::window::detail {

// A posted queue holds at most this many messages; more are refused.
inline constexpr std::size_t kMaxPostedMessages = 10000;
// A thread holds at most this many timers; more are refused (a timer set
// again takes no more room). Every set, kill and wait walks them all.
inline constexpr std::size_t kMaxTimers = 10000;

struct Queue;

// A message sent from another thread, waiting to be handled by the owner.
struct SentMessage {
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    LRESULT result { 0 };
    bool done { false };
    std::shared_ptr<Queue> waiter;
};

struct Timer {
    HWND hwnd { nullptr };
    UINT_PTR id { 0 };
    DWORD period { 0 };
    DWORD due { 0 };
    TIMERPROC proc { nullptr };
};

// Posted messages in order, in a ring that keeps its room: a queue that was
// as long before takes a message without allocating.
class PostedMessages {
public:
    bool empty() const { return m_count == 0; }
    std::size_t size() const { return m_count; }
    void clear()
    {
        m_head = 0;
        m_count = 0;
    }
    void push_back(const MSG& msg)
    {
        if (m_count == m_ring.size()) {
            std::vector<MSG> larger(std::max<std::size_t>(8, m_ring.size() * 2));
            for (std::size_t i = 0; i < m_count; ++i)
                larger[i] = At(i);
            m_ring.swap(larger);
            m_head = 0;
        }
        m_ring[(m_head + m_count) % m_ring.size()] = msg;
        ++m_count;
    }
    // The first message `match` accepts into `out`, taken out when `remove`;
    // false when there is none.
    template <class Match>
    bool First(Match match, MSG* out, bool remove)
    {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (!match(At(i)))
                continue;
            *out = At(i);
            if (remove) {
                if (i == 0) {
                    m_head = (m_head + 1) % m_ring.size();
                } else {
                    for (std::size_t j = i; j + 1 < m_count; ++j)
                        At(j) = At(j + 1);
                }
                --m_count;
            }
            return true;
        }
        return false;
    }

private:
    MSG& At(std::size_t i) { return m_ring[(m_head + i) % m_ring.size()]; }

    std::vector<MSG> m_ring;
    std::size_t m_head { 0 };
    std::size_t m_count { 0 };
};

// One per thread that uses windows. `wake_fd` is an eventfd that is written
// whenever something for this thread changes; the owner drains it before it
// looks at the state and polls it when there is nothing to do.
struct Queue {
    explicit Queue(DWORD threadId);
    ~Queue();
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    void Wake() const;
    void Drain() const;

    DWORD thread { 0 };
    int wake_fd { -1 };
    bool alive { true };
    PostedMessages posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::vector<Timer> timers;
    bool quit { false };
    int quit_code { 0 };
    bool idle { false }; // waiting in GetMessage with nothing to do
    // Posts refused since the queue last ran empty: the first few traced,
    // the others counted and told in one line once it has emptied.
    int refusals_traced { 0 };
    std::uint64_t refusals_untraced { 0 };
};

struct Window {
    HWND handle { nullptr };
    DWORD thread { 0 };
    std::shared_ptr<Queue> queue;
    WNDPROC proc { nullptr };
    COLORREF background { 0 };
    std::u16string class_name;
    std::u16string title;
    DWORD style { 0 };
    DWORD ex_style { 0 };
    HWND parent { nullptr };
    int id { 0 };
    LONG_PTR user { 0 };
    RECT rect {}; // in the parent's client coordinates; screen for top-level windows
    bool visible { false };
    bool enabled { true };
    bool topmost { false };
    bool alive { true };
    bool destroying { false };
    int show_requests { 0 }; // ShowWindow and show/hide SetWindowPos calls
    std::vector<RECT> update; // client coordinates
    bool erase { false };
    std::shared_ptr<gfx::Surface> surface; // top-level windows only
    std::vector<HWND> children;
};

struct ClassInfo {
    WNDPROC proc { nullptr };
    COLORREF background { 0 };
};

struct State {
    std::mutex mutex;
    // Told whenever a thread's queue goes idle or a thread's windows go away.
    std::condition_variable queue_idle;
    std::unordered_map<std::uintptr_t, std::shared_ptr<Window>> windows;
    std::vector<HWND> creation_order; // parents before their children
    std::vector<HWND> z_order; // top-level windows, top first
    std::map<std::u16string, ClassInfo> classes; // by upper-case name
    std::map<std::u16string, UINT> registered_messages; // by upper-case name
    UINT next_registered { kFirstRegisteredMessage };
    std::unordered_map<DWORD, std::weak_ptr<Queue>> queues;
    std::uintptr_t next_handle { 0x20000 };
    HWND main_window { nullptr };
    bool manual_clock { false };
    DWORD manual_now { 0 };
};

State& state();
// The calling thread's queue, made on first use.
std::shared_ptr<Queue> CurrentQueue();

// These expect the state lock to be held.
std::shared_ptr<Window> FindLocked(HWND hwnd);
bool EffectivelyVisibleLocked(const Window& window);
// Offset of the window's client origin in its top-level window's surface,
// and that top-level window.
std::shared_ptr<Window> TopLevelLocked(const Window& window, POINT* offset);
void InvalidateLocked(Window& window, const RECT* rect, bool erase);
void InvalidateTreeLocked(Window& window);
DWORD NowLocked();

// Calls the window procedure (outside the lock), telling the observers.
LRESULT CallProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool sent);
void NotifyScreenChanged();
void NotifyTopLevelChanged();
const Observers* CurrentObservers(std::shared_ptr<const Observers>& keep);
// Hands a message to the registered foreign windows; FALSE when none took it.
BOOL PostForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
bool SendForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// Rectangle lists: half-open rectangles, empty ones never stored.
bool IsEmpty(const RECT& r);
RECT Intersect(const RECT& a, const RECT& b);
RECT Offset(RECT r, LONG dx, LONG dy);
bool Contains(const RECT& outer, const RECT& inner);
void AddToRegion(std::vector<RECT>& region, const RECT& rect);
// Appends the parts of `from` outside `cut` (up to four rectangles).
void Subtract(const RECT& from, const RECT& cut, std::vector<RECT>& out);
RECT Bounds(const std::vector<RECT>& region);

}
