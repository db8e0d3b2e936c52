// Per-thread queues: posting, sending, retrieving, timers and the clock.
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/window/ScreenDamage.h"
#include "platform/window/WindowState.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::window::detail {

namespace {

// Removes the thread's queue and windows when the thread ends, and
// releases every thread still waiting in SendMessage for it.
struct QueueHolder {
    // Owns the queue on the thread's behalf. The state's map keeps only a weak reference, but
    // windows and senders share ownership, so a queue can outlive its thread; alive tells them so.
    std::shared_ptr<Queue> queue;
    ~QueueHolder();
};
thread_local QueueHolder t_holder;
thread_local int t_in_send { 0 };

// Runs wholly under the state's lock, so another thread sees the queue either working or gone,
// never half torn down.
void ReleaseQueueLocked(State& s, Queue& q)
{
    q.alive = false;
    // Messages not yet served count as done with their initial result of 0. Their senders poll
    // without a timeout, so without the wake they would wait forever.
    for (auto& sent : q.sent) {
        sent->done = true;
        if (sent->waiter)
            sent->waiter->Wake();
    }
    q.sent.clear();
    q.posted.clear();
    q.timers.clear();
    for (auto& [value, window] : s.windows) {
        if (window->thread == q.thread) {
            AddWindowDamageLocked(*window);
            window->alive = false;
        }
    }
    std::erase_if(s.windows, [](const auto& entry) { return !entry.second->alive; });
    // The two handle lists are pruned by looking in the window map, so they must come after the
    // map has lost the dead windows.
    std::erase_if(s.z_order, [&](HWND h) { return !s.windows.count(reinterpret_cast<std::uintptr_t>(h)); });
    std::erase_if(s.creation_order, [&](HWND h) { return !s.windows.count(reinterpret_cast<std::uintptr_t>(h)); });
    s.queues.erase(q.thread);
    // Whoever waits for this queue to become idle has to look again, as it will never report idle
    // now.
    s.queue_idle.notify_all();
}

QueueHolder::~QueueHolder()
{
    if (!queue)
        return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    ReleaseQueueLocked(s, *queue);
}

bool MatchesFilter(const MSG& msg, HWND hwnd, UINT low, UINT high)
{
    // A window filter takes exactly that window: neither its children's messages nor thread
    // messages, whose hwnd is null, pass it.
    if (hwnd && msg.hwnd != hwnd)
        return false;
    // Both limits at zero mean no range at all. Otherwise both ends are included.
    if (low == 0 && high == 0)
        return true;
    return msg.message >= low && msg.message <= high;
}

// The signed difference keeps the comparison right when the millisecond counter wraps, as long as
// the two times are less than 2^31 apart. With due at 0xFFFFFFFB and now at 5 the difference is
// 10, so the timer has expired; a plain now >= due would say it had not.
bool Expired(DWORD now, DWORD due) { return static_cast<std::int32_t>(now - due) >= 0; }

// Milliseconds until the nearest timer, or -1 when none runs (or the
// manual clock stands still until a test moves it).
int TimeoutLocked(const State& s, const Queue& q)
{
    if (q.timers.empty() || s.manual_clock)
        return -1;
    DWORD now = NowLocked();
    std::int64_t best = INT_MAX;
    // An overdue timer counts as 0, because a negative timeout would make poll wait without limit.
    // Timers due in 40 and -15 milliseconds give 0.
    for (const auto& t : q.timers)
        best = std::min<std::int64_t>(best, std::max<std::int32_t>(0, static_cast<std::int32_t>(t.due - now)));
    return static_cast<int>(best);
}

// The oldest window of this thread that has something to paint and can be seen. Hidden windows
// keep their update region and are passed over until they are shown.
std::shared_ptr<Window> PaintCandidateLocked(State& s, const Queue& q, HWND filter)
{
    for (HWND h : s.creation_order) {
        auto w = FindLocked(h);
        if (!w || w->thread != q.thread || w->update.empty())
            continue;
        if (filter && h != filter)
            continue;
        if (EffectivelyVisibleLocked(*w))
            return w;
    }
    return nullptr;
}

// Serves one message sent from another thread, with the lock released.
void ServeSent(std::unique_lock<std::mutex>& lock, Queue& q)
{
    // Taken off the queue before the lock is released, so a nested retrieval inside the procedure
    // cannot serve it twice. The shared pointer keeps the message alive meanwhile.
    auto sent = q.sent.front();
    q.sent.pop_front();
    lock.unlock();
    // A counter and not a flag, because the procedure may itself send and serve further messages
    // before it returns. InSendMessage reads it.
    ++t_in_send;
    LRESULT result = CallProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam, true);
    --t_in_send;
    lock.lock();
    // Result first, then done, then the wake, all under the lock under which the sender reads
    // them.
    sent->result = result;
    sent->done = true;
    if (sent->waiter)
        sent->waiter->Wake();
}

void TracePostFailure(HWND hwnd, UINT message, const char* why)
{
    Trace("PostMessage : 0x%04X to %p refused: %s\r\n", message, static_cast<void*>(hwnd), why);
}

// A flood of posts into a full queue is traced this many lines, then counted.
constexpr int kTracedRefusals = 3;

// Gone means the owning thread has ended. Full and FullUntraced both refuse the message for lack
// of room and differ only in whether the caller writes a trace line.
enum class Posted { Yes, Gone, Full, FullUntraced };

// Queues `msg` for the owner of the window. Refused, it sets the last error;
// FullUntraced is a refusal the flood's first lines already stand for.
Posted PostLocked(Queue& q, const MSG& msg)
{
    if (!q.alive) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return Posted::Gone;
    }
    // The limit keeps a thread that never reads its messages from growing its queue without bound.
    // The new message is refused and the queued ones stay.
    if (q.posted.size() >= kMaxPostedMessages) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        if (q.refusals_traced < kTracedRefusals) {
            ++q.refusals_traced;
            return Posted::Full;
        }
        ++q.refusals_untraced;
        return Posted::FullUntraced;
    }
    q.posted.push_back(msg);
    q.Wake();
    return Posted::Yes;
}

// The flood is over once its queue has run empty: the refusals it did not
// trace are told in one line, and the next flood is traced anew. Unlocks.
void EndFloodLocked(std::unique_lock<std::mutex>& lock, Queue& q)
{
    if (!q.posted.empty() || q.refusals_traced == 0)
        return;
    // Copied out first, since the counters are reset and the lock is given up before tracing. Ten
    // refusals in one flood give three lines of their own and then one line telling of 7 more.
    const std::uint64_t untraced = q.refusals_untraced;
    const DWORD thread = q.thread;
    q.refusals_traced = 0;
    q.refusals_untraced = 0;
    lock.unlock();
    if (untraced > 0)
        Trace("PostMessage : %llu more posts to the queue of thread %u refused (queue full), not traced\r\n",
            static_cast<unsigned long long>(untraced), static_cast<unsigned>(thread));
}

// What Retrieve found. Nothing comes back only when the caller did not ask to wait.
enum class Got { Message, Quit, Nothing };

// The one path behind GetMessageW and PeekMessageW. Each round looks in a fixed order: sent
// messages, posted ones, quit, paint, timers. It starts over after serving a sent message or after
// sleeping, so newly arrived work of a higher rank goes first.
Got Retrieve(MSG* msg, HWND filter, UINT low, UINT high, bool remove, bool wait)
{
    auto q = CurrentQueue();
    auto& s = state();
    for (;;) {
        // Drained before the queue is examined, never after. A wake that arrives during the checks
        // then leaves the descriptor readable and poll returns at once; draining later could
        // swallow it and sleep on a waiting message.
        q->Drain();
        std::unique_lock lock(s.mutex);
        // Sent messages are served here and not returned to the caller, and no filter applies to
        // them, because their senders are blocked until they are done.
        if (!q->sent.empty()) {
            ServeSent(lock, *q);
            continue;
        }
        if (q->posted.First([&](const MSG& m) { return MatchesFilter(m, filter, low, high); }, msg, remove)) {
            if (remove)
                EndFloodLocked(lock, *q);
            return Got::Message;
        }
        // Reached only when no posted message matches, so messages posted before the quit are
        // still delivered. The range filter does not hold it back, but a window filter does.
        if (q->quit && !filter) {
            *msg = MSG { nullptr, WM_QUIT, static_cast<WPARAM>(q->quit_code), 0, NowLocked(), {} };
            // A peek that does not remove leaves the flag set, and the next call reports the quit
            // again.
            if (remove)
                q->quit = false;
            return Got::Quit;
        }
        // Tests the message range only, as the probe carries the filter's own window.
        // PaintCandidateLocked then applies the window filter.
        if (MatchesFilter(MSG { filter, WM_PAINT }, filter, low, high)) {
            // WM_PAINT is made up on demand and never queued, so remove has no effect on it. It
            // keeps coming until BeginPaint or ValidateRect empties the update region.
            if (auto w = PaintCandidateLocked(s, *q, filter)) {
                *msg = MSG { w->handle, WM_PAINT, 0, 0, NowLocked(), {} };
                return Got::Message;
            }
        }
        DWORD now = NowLocked();
        for (auto& t : q->timers) {
            MSG candidate { t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), now, {} };
            if (!Expired(now, t.due) || !MatchesFilter(candidate, filter, low, high))
                continue;
            // Counted from now and not from the old due time, so missed periods do not pile up. A
            // timer of 100 due at 1000 but fetched at 1350 is next due at 1450.
            if (remove)
                t.due = now + t.period; // one message however many periods passed
            *msg = candidate;
            return Got::Message;
        }
        if (!wait)
            return Got::Nothing;
        int timeout = TimeoutLocked(s, *q);
        // Set under the lock after every check came up empty, so a thread waiting on queue_idle
        // sees idle only when this one found nothing to return.
        q->idle = true;
        s.queue_idle.notify_all();
        // Released while sleeping, or no other thread could post, send or wake this one.
        lock.unlock();
        pollfd pfd { q->wake_fd, POLLIN, 0 };
        while (poll(&pfd, 1, timeout) < 0 && errno == EINTR) { }
        lock.lock();
        q->idle = false;
    }
}

const std::vector<HWND>& TopLevelWindowsLocked(const State& s) { return s.z_order; }

}

// The descriptor is non-blocking, so Drain returns at once when nobody has woken the queue.
Queue::Queue(DWORD threadId)
    : thread(threadId)
    , wake_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

Queue::~Queue()
{
    if (wake_fd >= 0)
        close(wake_fd);
}

void Queue::Wake() const
{
    std::uint64_t one = 1;
    // A saturated counter still wakes the poll.
    [[maybe_unused]] auto written = write(wake_fd, &one, sizeof one);
}

void Queue::Drain() const
{
    // One read takes the whole counter back to zero, so many wakes cost a single pass. That loses
    // nothing, because the queue's contents, not the count, say what there is to do.
    std::uint64_t value = 0;
    [[maybe_unused]] auto got = read(wake_fd, &value, sizeof value);
}

State& state()
{
    static State* s = new State; // never destroyed: threads may outlive exit
    return *s;
}

std::shared_ptr<Queue> CurrentQueue()
{
    // Needs no lock, as the holder belongs to the calling thread alone. The first call creates the
    // queue and takes the state's lock itself, so callers must not already hold it.
    if (t_holder.queue)
        return t_holder.queue;
    auto q = std::make_shared<Queue>(GetCurrentThreadId());
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.queues[q->thread] = q;
    t_holder.queue = q;
    return q;
}

// The state's lock must be held, as tests change the manual clock from other threads.
DWORD NowLocked() { return state().manual_clock ? state().manual_now : GetTickCount(); }

}

using namespace platform::window;
using namespace platform::window::detail;

namespace platform::window {

DWORD Now()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return NowLocked();
}

void SetMainWindow(HWND hwnd)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.main_window = hwnd;
}

HWND GetMainWindow()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.main_window;
}

namespace test {
void UseManualClock(DWORD start)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manual_clock = true;
    s.manual_now = start;
}

void AdvanceClock(DWORD milliseconds)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manual_now += milliseconds;
    // With the manual clock a waiting thread polls without a timeout, so it has to be woken to
    // notice that a timer has come due.
    for (auto& [thread, weak] : s.queues) {
        if (auto q = weak.lock())
            q->Wake();
    }
}

void UseRealClock()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.manual_clock = false;
    // Threads asleep without a timeout must wake to work out a real one for their timers.
    for (auto& [thread, weak] : s.queues) {
        if (auto q = weak.lock())
            q->Wake();
    }
}

// Counts messages still waiting to be served; one whose procedure is already running has left the
// list.
std::size_t PendingSentCount(DWORD thread)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.queues.find(thread);
    auto q = it == s.queues.end() ? nullptr : it->second.lock();
    return q ? q->sent.size() : 0;
}

DWORD TimerPeriod(HWND hwnd, UINT_PTR id)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto w = FindLocked(hwnd);
    if (!w)
        return 0;
    for (const Timer& t : w->queue->timers) {
        // Gives the period as stored, after SetTimer raised it to the minimum. Zero stands for no
        // such window or timer.
        if (t.hwnd == hwnd && t.id == id)
            return t.period;
    }
    return 0;
}

std::size_t PostedCount()
{
    // Fetched before locking, since CurrentQueue may take the same mutex.
    auto q = CurrentQueue();
    std::lock_guard lock(state().mutex);
    return q->posted.size();
}
}

}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg)
        return -1;
    // WM_QUIT ends the loop also when it was posted like any other message.
    return Retrieve(msg, hwnd, filterMin, filterMax, true, true) == Got::Quit || msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg)
        return FALSE;
    // A quit counts as a message here, so the caller gets TRUE and has to look for WM_QUIT itself.
    return Retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0, false) != Got::Nothing;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

namespace {

// The procedure of the running timer (hwnd, id) when it is `claimed`; null otherwise.
TIMERPROC RegisteredTimerProc(HWND hwnd, UINT_PTR id, LPARAM claimed)
{
    auto& s = state();
    // A thread timer belongs to the caller's queue, which must be fetched before the lock is
    // taken. A window's timer lives in the queue of the window's thread.
    std::shared_ptr<Queue> q = hwnd ? nullptr : CurrentQueue();
    std::lock_guard lock(s.mutex);
    if (hwnd) {
        auto w = FindLocked(hwnd);
        if (!w)
            return nullptr;
        q = w->queue;
    }
    // The timer must still be running: one killed between retrieval and dispatch no longer
    // matches, and its procedure is not called.
    for (const auto& t : q->timers) {
        if (t.hwnd == hwnd && t.id == id && t.proc && reinterpret_cast<LPARAM>(t.proc) == claimed)
            return t.proc;
    }
    return nullptr;
}

}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Anybody can post WM_TIMER: its lParam is called only when it is the
        // procedure SetTimer gave this timer, never as it stands.
        TIMERPROC proc = RegisteredTimerProc(msg->hwnd, msg->wParam, msg->lParam);
        if (!proc) {
            Trace("DispatchMessage : WM_TIMER %u for %p names no procedure of its timer; dropped\r\n",
                static_cast<unsigned>(msg->wParam), static_cast<void*>(msg->hwnd));
            return 0;
        }
        // Called with no lock held, so the procedure may set or kill timers, its own included.
        proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd)
        return 0; // thread messages have no procedure
    return CallProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam, false);
}

BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& s = state();
    if (hwnd == HWND_BROADCAST) {
        ForeignWindows foreign;
        {
            std::lock_guard lock(s.mutex);
            for (HWND h : TopLevelWindowsLocked(s)) {
                auto w = FindLocked(h);
                // A handle that no longer finds its window counts as Yes, which merely means there
                // is nothing to trace.
                const Posted posted
                    = w ? PostLocked(*w->queue, MSG { h, message, wParam, lParam, NowLocked(), {} }) : Posted::Yes;
                if (posted == Posted::Full || posted == Posted::Gone)
                    TracePostFailure(h, message, posted == Posted::Full ? "queue full" : "owner thread gone");
            }
        }
        PostForeign(hwnd, message, wParam, lParam);
        return TRUE;
    }
    if (!hwnd)
        return PostThreadMessageW(GetCurrentThreadId(), message, wParam, lParam);
    std::unique_lock lock(s.mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        lock.unlock();
        if (PostForeign(hwnd, message, wParam, lParam))
            return TRUE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        TracePostFailure(hwnd, message, "no such window");
        return FALSE;
    }
    const Posted posted = PostLocked(*w->queue, MSG { hwnd, message, wParam, lParam, NowLocked(), {} });
    if (posted != Posted::Yes) {
        // Saved before unlocking and tracing, which might overwrite the last error, and put back
        // afterwards for the caller.
        DWORD error = GetLastError();
        lock.unlock();
        if (posted != Posted::FullUntraced)
            TracePostFailure(hwnd, message, posted == Posted::Full ? "queue full" : "owner thread gone");
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creates the caller's own queue if need be, so a thread can post to itself before it has ever
    // asked for a message. Another thread's queue must already exist.
    if (threadId == GetCurrentThreadId())
        CurrentQueue();
    auto& s = state();
    std::unique_lock lock(s.mutex);
    auto it = s.queues.find(threadId);
    auto q = it == s.queues.end() ? nullptr : it->second.lock();
    const Posted posted = q ? PostLocked(*q, MSG { nullptr, message, wParam, lParam, NowLocked(), {} }) : Posted::Gone;
    if (posted != Posted::Yes) {
        lock.unlock();
        SetLastError(q ? ERROR_NOT_ENOUGH_QUOTA : ERROR_INVALID_PARAMETER);
        if (posted != Posted::FullUntraced)
            Trace("PostThreadMessage : 0x%04X to thread %u refused\r\n", message, threadId);
        return FALSE;
    }
    return TRUE;
}

namespace {

// Hands the message to the owning thread and blocks until it has been served or that thread ends,
// in which case the result stays 0.
LRESULT SendAcrossThreads(const std::shared_ptr<Queue>& target, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto me = CurrentQueue();
    auto sent = std::make_shared<SentMessage>();
    *sent = SentMessage { hwnd, message, wParam, lParam, 0, false, me };
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        // Checked under the lock that ReleaseQueueLocked runs under: a message is either refused
        // here or in the list in time to be released there.
        if (!target->alive)
            return 0;
        target->sent.push_back(sent);
        target->Wake();
    }
    // Wait, serving what others send to this thread's windows meanwhile, so
    // two threads sending to each other never deadlock.
    for (;;) {
        // The same order as in Retrieve: drain, then check, then sleep, so that a wake between the
        // check and the poll is not lost.
        me->Drain();
        std::unique_lock lock(s.mutex);
        if (sent->done)
            return sent->result;
        if (!me->sent.empty()) {
            ServeSent(lock, *me);
            continue;
        }
        lock.unlock();
        pollfd pfd { me->wake_fd, POLLIN, 0 };
        // No timeout is needed: serving the message, ending the target thread and sending to this
        // thread each write to this descriptor.
        while (poll(&pfd, 1, -1) < 0 && errno == EINTR) { }
    }
}

}

LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& s = state();
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> targets;
        {
            std::lock_guard lock(s.mutex);
            // Copied, because the procedures called below may create or destroy windows and must
            // run without the lock.
            targets = TopLevelWindowsLocked(s);
        }
        for (HWND h : targets)
            SendMessageW(h, message, wParam, lParam);
        LRESULT ignored = 0;
        SendForeign(hwnd, message, wParam, lParam, &ignored);
        return 0;
    }
    std::shared_ptr<Queue> target;
    {
        std::lock_guard lock(s.mutex);
        auto w = FindLocked(hwnd);
        if (w)
            target = w->queue;
    }
    if (!target) {
        LRESULT result = 0;
        if (SendForeign(hwnd, message, wParam, lParam, &result))
            return result;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // On the owner's own thread the procedure is called directly, ahead of everything queued.
    // Waiting for its own queue would block the thread on itself.
    if (target->thread == GetCurrentThreadId())
        return CallProcedure(hwnd, message, wParam, lParam, true);
    return SendAcrossThreads(target, hwnd, message, wParam, lParam);
}

BOOL InSendMessage() { return t_in_send > 0 ? TRUE : FALSE; }

// Under the state's lock: a quit state the thread's next loop takes.
static void MarkQuit(Queue& q, int exitCode)
{
    // Kept as a flag and not posted, so it needs no room in a full queue. A second quit before the
    // first is taken only replaces the exit code.
    q.quit = true;
    q.quit_code = exitCode;
    q.Wake();
}

void PostQuitMessage(int exitCode)
{
    auto q = CurrentQueue();
    std::lock_guard lock(state().mutex);
    MarkQuit(*q, exitCode);
}

namespace platform::window {

bool QuitThread(DWORD threadId, int exitCode)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.queues.find(threadId);
    auto q = it == s.queues.end() ? nullptr : it->second.lock();
    // False when the thread has no queue yet or has already ended; no queue is created on its
    // behalf.
    if (!q || !q->alive)
        return false;
    MarkQuit(*q, exitCode);
    return true;
}

}

UINT RegisterWindowMessageW(LPCWSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string key(name);
    // Folds ASCII letters only, so "Ready" and "READY" share one id, while names differing in the
    // case of other letters stay apart.
    for (auto& c : key) {
        if (c >= u'a' && c <= u'z')
            c = static_cast<char16_t>(c - u'a' + u'A');
    }
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.registered_messages.find(key);
    if (it != s.registered_messages.end())
        return it->second;
    // The last id of the range is still handed out. Names registered earlier go on working when
    // the range is used up, since the lookup comes first.
    if (s.next_registered > kLastRegisteredMessage) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    UINT id = s.next_registered++;
    s.registered_messages.emplace(std::move(key), id);
    return id;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    auto& s = state();
    std::shared_ptr<Queue> q = hwnd ? nullptr : CurrentQueue();
    std::unique_lock lock(s.mutex);
    if (hwnd) {
        auto w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        q = w->queue;
    } else {
        // A thread timer gets an id of its own, unused among the thread's timers.
        static UINT_PTR next_thread_timer = 0x7F00;
        // The caller's id is ignored, so the returned one is needed for KillTimer. The lock held
        // here also guards the counter, which all threads share; the first id is 0x7F01.
        id = ++next_thread_timer;
    }
    // Zero is this function's failure value, so it cannot name a window's timer.
    if (id == 0 && hwnd) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    DWORD period = std::max(elapse, USER_TIMER_MINIMUM);
    DWORD due = NowLocked() + period;
    // Window and id together name a timer. Setting it again replaces period and procedure and
    // restarts the wait, and this works even when the thread is at its limit.
    auto it = std::find_if(
        q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it != q->timers.end()) {
        *it = Timer { hwnd, id, period, due, proc };
    } else if (q->timers.size() < kMaxTimers) {
        q->timers.push_back(Timer { hwnd, id, period, due, proc });
    } else {
        lock.unlock();
        // Timers that are set and never killed: once a process is enough.
        static std::atomic<bool> traced { false };
        if (!traced.exchange(true))
            Trace("SetTimer : a thread holds %zu timers; no more are set\r\n", kMaxTimers);
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return 0;
    }
    // The owner may be asleep with a timeout worked out before this timer existed; waking makes it
    // compute a new one.
    q->Wake();
    return id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    auto& s = state();
    std::shared_ptr<Queue> q = hwnd ? nullptr : CurrentQueue();
    std::lock_guard lock(s.mutex);
    if (hwnd) {
        auto w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        q = w->queue;
    }
    // There is no queued WM_TIMER to clear as well, since Retrieve makes them up only when asked.
    auto removed = std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (removed == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    // The answer is chosen without showing anything or waiting. The low four bits of the type hold
    // the button set: MB_YESNO with a question icon is 0x24, which masks to 4 and answers IDYES.
    // Every other set answers IDOK.
    MessageBoxRecord record { owner, text ? std::u16string(text) : std::u16string(),
        caption ? std::u16string(caption) : std::u16string(), type, (type & 0xF) == MB_YESNO ? IDYES : IDOK };
    Trace("MessageBox : %s : %s\r\n", platform::Utf16ToUtf8(record.caption).c_str(),
        platform::Utf16ToUtf8(record.text).c_str());
    std::shared_ptr<const Observers> keep;
    if (auto o = CurrentObservers(keep); o && o->on_message_box)
        o->on_message_box(record);
    return record.result;
}
