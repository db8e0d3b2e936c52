/*
 * Carries the window system's outward calls to other processes over D-Bus. Installer registers the
 * handlers during static initialisation; a call then makes a shared Pending, queues a job through
 * OnBusThread and sleeps until Finish wakes it. Posts, Show and BringToTop wait for their reply on
 * the bus thread inside Call, while sends and AskForeign go through CallAsync, so a slow peer does
 * not hold that thread and the reply handler finishes the Pending later. Results must be stored in
 * the Pending before Finish. Two thread-local variables carry SendMessageTimeoutW's limit and
 * outcome across SendMessageW.
 */
#include "platform/bus/BusInternal.h"
#include "platform/bus/BusTesting.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/bus/WindowSeam.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHooks.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>

namespace platform::bus {

namespace detail {

namespace {

// A caller waits this much longer than its call may take before it gives up
// on the bus thread itself.
constexpr auto kCallerMargin = std::chrono::seconds(5);

// Tests give up sooner (0: not set).
std::atomic<std::chrono::milliseconds::rep> g_callerWait { 0 };

// Milliseconds, where 0 means kDefaultCallMicroseconds. Being per thread, it can be swapped around
// one send without changing the limit of sends on other threads.
thread_local DWORD t_send_timeout = 0;
// Whether the calling thread's last send to another process was answered.
thread_local bool t_send_answered = true;

// The margin lets the bus's own time-out arrive first: a send limited to 200 ms is waited for
// 5,200 ms here, so the caller normally sees the bus's verdict and not its own.
std::chrono::microseconds CallerWait(std::uint64_t microseconds)
{
    if (auto limit = g_callerWait.load())
        return std::chrono::milliseconds(limit);
    return std::chrono::microseconds(microseconds) + kCallerMargin;
}

std::uint64_t SendMicroseconds()
{
    // Widened before multiplying, since a 32-bit product would wrap above 4,294,967 ms.
    return t_send_timeout ? std::uint64_t { t_send_timeout } * 1000 : kDefaultCallMicroseconds;
}

// A registered message travels by its name (ids differ per process), a
// fixed number by itself with an empty name.
std::string NameOnTheBus(UINT message)
{
    return message >= kFirstRegisteredMessage ? Utf16ToUtf8(RegisteredMessageName(message)) : std::string();
}

// Our own pid in a foreign handle names a window that is gone (ours are local).
bool IsOtherProcessWindow(HWND hwnd) { return IsForeignHandle(hwnd) && ForeignPid(hwnd) != GetCurrentProcessId(); }

// The userdata of an asynchronous call. Its shared_ptr keeps the Pending alive when the caller has
// given up before the reply comes.
struct AsyncCall {
    std::shared_ptr<Pending> pending;
};

// A time-out also arrives here, as an error reply made by sd-bus, and counts as unanswered like a
// reply without an int64. The userdata is not freed here: OnSendSlotGone does that when the slot
// goes.
int OnSendReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto* call = static_cast<AsyncCall*>(userdata);
    std::int64_t value = 0;
    bool ok = !sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "x", &value) >= 0;
    {
        // The lock must end before Finish, which takes the same non-recursive mutex.
        std::lock_guard lock(call->pending->mutex);
        call->pending->value = value;
    }
    call->pending->Finish(ok);
    return 0;
}

// Also runs when the connection goes away before the reply came.
void OnSendSlotGone(void* userdata)
{
    auto* call = static_cast<AsyncCall*>(userdata);
    // After a reply this changes nothing, because the first Finish wins; without one it wakes the
    // caller at once instead of leaving it to its time-out.
    call->pending->Finish(false);
    delete call;
}

// Sends `call` (made when `r` >= 0) and hands its reply, or its loss, to
// `handler` with `pending`; the slot lives until then. Consumes `call`.
bool CallAsync(Connection& connection, int r, sd_bus_message* call, sd_bus_message_handler_t handler,
    const std::shared_ptr<Pending>& pending, std::uint64_t microseconds)
{
    sd_bus_slot* slot = nullptr;
    auto* userdata = new AsyncCall { pending };
    if (r >= 0)
        r = sd_bus_call_async(connection.handle(), &slot, call, handler, userdata, microseconds);
    // Drops our reference on success and failure alike: sd-bus holds its own for a call under way,
    // and a null message is accepted.
    sd_bus_message_unref(call);
    if (r < 0) {
        // No destroy callback is set yet, so nothing else would free the userdata. The false
        // return makes OnBusThread finish the Pending.
        delete userdata;
        return false;
    }
    sd_bus_slot_set_destroy_callback(slot, OnSendSlotGone);
    // Floating hands the slot to the bus. Without it the unref below would drop the last reference
    // and cancel the call.
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    return true;
}

bool SendAsync(Connection& connection, const std::shared_ptr<Pending>& pending, HWND hwnd, const char* member,
    std::uint64_t microseconds, const std::function<int(sd_bus_message*)>& append)
{
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(connection.handle(), &call, ProcessBusName(ForeignPid(hwnd)).c_str(),
        WindowObjectPath(ForeignWindow(hwnd)).c_str(), kWindowInterface, member);
    if (r >= 0)
        r = append(call);
    // A failed `r` is passed on as well, so that CallAsync releases the message in one place.
    return CallAsync(connection, r, call, OnSendReply, pending, microseconds);
}

BOOL EmitBroadcast(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A pointer means nothing in another address space, so such messages never reach the bus.
    if (CarriesPointer(message))
        return FALSE;
    std::string name = NameOnTheBus(message);
    auto pending = std::make_shared<Pending>();
    return OnBusThread(kQuickCallMicroseconds, pending,
        [name = std::move(name), message, wParam, lParam](Connection& connection, Pending& p) {
            int r = sd_bus_emit_signal(connection.handle(), kMessagesPath, kMessagesInterface, kBroadcast, "suxx",
                name.c_str(), std::uint32_t { message }, std::int64_t(wParam), std::int64_t(lParam));
            // A signal has no reply to wait for; the flush pushes it out to the socket now, so
            // success means it was written, not that anyone received it.
            if (r >= 0)
                r = sd_bus_flush(connection.handle());
            p.Finish(r >= 0);
            return true;
        });
}

BOOL PostToForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CarriesPointer(message))
        return FALSE;
    std::string name = NameOnTheBus(message);
    auto pending = std::make_shared<Pending>();
    bool ok = OnBusThread(kQuickCallMicroseconds, pending,
        [hwnd, name = std::move(name), message, wParam, lParam](Connection& connection, Pending& p) {
            // An int, as sd-bus writes a "b" through an int pointer; a bool would be overrun.
            int posted = 0;
            bool called = Call(
                connection, ProcessBusName(ForeignPid(hwnd)), WindowObjectPath(ForeignWindow(hwnd)), "Post",
                [&](sd_bus_message* m) {
                    return sd_bus_message_append(
                        m, "suxx", name.c_str(), std::uint32_t { message }, std::int64_t(wParam), std::int64_t(lParam));
                },
                [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "b", &posted); });
            // Both must hold: the call came back without an error, and the peer reported that it
            // posted the message.
            p.Finish(called && posted);
            return true;
        });
    return ok ? TRUE : FALSE;
}

// Returns true on every path, meaning the send was dealt with; whether it was answered goes into
// t_send_answered. The early returns leave that flag alone, so a refused message yields 0 and not
// a time-out.
bool SendToForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    // Read once, before the wait, so the bus call and the caller's wait work from the same limit.
    std::uint64_t limit = SendMicroseconds();
    auto pending = std::make_shared<Pending>();
    std::function<int(sd_bus_message*)> append;
    const char* member = "Send";
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        // A null structure, too much data, or a size without a buffer (cbData 12, lpData null) is
        // answered 0 without using the bus. Zero bytes are valid and travel as an empty array.
        if (!cds || cds->cbData > kMaxCopyData || (cds->cbData && !cds->lpData))
            return true;
        member = "CopyData";
        // Copied, because the job may run after the caller gave up and its buffer is gone.
        std::string data(static_cast<const char*>(cds->lpData), cds->lpData ? cds->cbData : 0);
        std::int64_t dwData = static_cast<std::int64_t>(cds->dwData);
        append = [data, dwData, wParam](sd_bus_message* m) {
            int r = sd_bus_message_append(m, "xx", std::int64_t(wParam), dwData);
            return r < 0 ? r : sd_bus_message_append_array(m, 'y', data.data(), data.size());
        };
    } else if (CarriesPointer(message)) {
        return true; // answered 0, as a window of another process would
    } else {
        std::string name = NameOnTheBus(message);
        append = [name, message, wParam, lParam](sd_bus_message* m) {
            return sd_bus_message_append(
                m, "suxx", name.c_str(), std::uint32_t { message }, std::int64_t(wParam), std::int64_t(lParam));
        };
    }
    // Waits while serving messages sent to this thread's windows; otherwise two threads sending to
    // each other's windows would both block until their time-outs. The job captures the shared
    // Pending, since the reply comes after the job has returned.
    bool ok = OnBusThread(
        limit, pending,
        [hwnd, member, limit, pending, append = std::move(append)](
            Connection& connection, Pending&) { return SendAsync(connection, pending, hwnd, member, limit, append); },
        true);
    // Set after the wait, so a send made by a window procedure served meanwhile cannot leave its
    // own outcome here.
    t_send_answered = ok;
    if (ok) {
        std::lock_guard lock(pending->mutex);
        *result = static_cast<LRESULT>(pending->value);
    }
    return true;
}

// Show and BringToTop answer at once on the owner's bus thread.
BOOL CallForeign(HWND hwnd, const char* member, const std::function<int(sd_bus_message*)>& append)
{
    if (!IsOtherProcessWindow(hwnd))
        return FALSE;
    auto pending = std::make_shared<Pending>();
    return OnBusThread(kQuickCallMicroseconds, pending, [hwnd, member, append](Connection& connection, Pending& p) {
        int done = 0;
        bool called = Call(connection, ProcessBusName(ForeignPid(hwnd)), WindowObjectPath(ForeignWindow(hwnd)), member,
            append, [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "b", &done); });
        p.Finish(called && done);
        return true;
    });
}

int OnAskReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto* call = static_cast<AsyncCall*>(userdata);
    // Null for an ordinary reply; sd_bus_error_has_name then matches nothing and the answer stays
    // Answered.
    const sd_bus_error* error = sd_bus_message_get_error(reply);
    // A call that ran out of time (or whose peer left without answering)
    // ends in NoReply; one to a name nobody owns in ServiceUnknown at once;
    // one the bus's policy does not let through in AccessDenied, which says
    // nothing of the process. Any other error came from the process itself.
    auto answer = window::ProcessAnswer::Answered;
    if (sd_bus_error_has_name(error, SD_BUS_ERROR_NO_REPLY))
        answer = window::ProcessAnswer::Silent;
    else if (sd_bus_error_has_name(error, SD_BUS_ERROR_SERVICE_UNKNOWN)
        || sd_bus_error_has_name(error, SD_BUS_ERROR_NAME_HAS_NO_OWNER))
        answer = window::ProcessAnswer::Absent;
    else if (sd_bus_error_has_name(error, SD_BUS_ERROR_ACCESS_DENIED))
        answer = window::ProcessAnswer::Refused;
    {
        std::lock_guard lock(call->pending->mutex);
        call->pending->value = static_cast<std::int64_t>(answer);
    }
    // Success even for Silent or Refused: the verdict is in `value`. A false finish is left for a
    // call that could not be made or whose connection was lost, which AskForeign reports as
    // Absent.
    call->pending->Finish(true);
    return 0;
}

window::ProcessAnswer AskForeign(DWORD pid, DWORD milliseconds)
{
    // At least 1 ms, because sd-bus takes a limit of 0 as its default time-out: 0 becomes 1,000
    // microseconds.
    const std::uint64_t limit = std::uint64_t { std::max<DWORD>(milliseconds, 1) } * 1000;
    auto pending = std::make_shared<Pending>();
    const bool asked = OnBusThread(limit, pending, [pid, limit, pending](Connection& connection, Pending&) {
        // Asked through our own interface, which the system bus's policy
        // (org.velka.conf) lets through; it refuses org.freedesktop.DBus.Peer
        // between connections. The bus thread answers it as it would a Ping.
        sd_bus_message* call = nullptr;
        int r = sd_bus_message_new_method_call(
            connection.handle(), &call, ProcessBusName(pid).c_str(), kProcessPath, kProcessInterface, "Windows");
        return CallAsync(connection, r, call, OnAskReply, pending, limit);
    });
    if (!asked)
        return window::ProcessAnswer::Absent; // no bus, or ours did not get to it
    std::lock_guard lock(pending->mutex);
    return static_cast<window::ProcessAnswer>(pending->value);
}

DWORD OwnerOf(HWND hwnd, DWORD* processId)
{
    if (!IsForeignHandle(hwnd)) {
        if (processId)
            *processId = 0;
        return 0;
    }
    if (processId)
        *processId = ForeignPid(hwnd);
    return ForeignPid(hwnd); // a process's first thread has its id
}

// Hands the window system's outward calls to the bus; the thread starts here
// and connects at the first use (or once the process shows a window).
struct Installer {
    Installer()
    {
        window::ForeignWindows foreign;
        foreign.post = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> BOOL {
            // Tested first, since HWND_BROADCAST is a marker for all windows and not a handle with
            // an owner to look up.
            if (hwnd == HWND_BROADCAST)
                return EmitBroadcast(message, wParam, lParam);
            return IsOtherProcessWindow(hwnd) ? PostToForeign(hwnd, message, wParam, lParam) : FALSE;
        };
        foreign.send = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) -> bool {
            if (hwnd == HWND_BROADCAST) {
                *result = 0;
                // Nobody answers a signal, so a sent broadcast returns as handled with result 0,
                // whether or not it could be emitted.
                EmitBroadcast(message, wParam, lParam);
                return true;
            }
            return IsOtherProcessWindow(hwnd) && SendToForeign(hwnd, message, wParam, lParam, result);
        };
        foreign.find = FindForeign;
        foreign.owner = OwnerOf;
        foreign.list = ListForeign;
        foreign.show = [](HWND hwnd, int command) -> BOOL {
            return CallForeign(hwnd, "Show",
                [command](sd_bus_message* m) { return sd_bus_message_append(m, "i", std::int32_t { command }); });
        };
        // BringToTop has no arguments; Call skips a null `append`.
        foreign.bring_to_top = [](HWND hwnd) -> BOOL { return CallForeign(hwnd, "BringToTop", nullptr); };
        foreign.ask = AskForeign;
        window::SetForeignWindows(std::move(foreign));
        window::SetTopLevelChangedCallback([] { TheBus().WindowsChanged(); });
        TheBus();
    }
};
Installer g_installer;

}

Pending::Pending()
    : done_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

Pending::~Pending()
{
    if (done_fd >= 0)
        close(done_fd);
}

// Only the first call counts. After a reply's Finish(true), the Finish(false) from OnSendSlotGone
// leaves `ok` true.
void Pending::Finish(bool success)
{
    std::lock_guard lock(mutex);
    if (done)
        return;
    done = true;
    ok = success;
    cv.notify_all();
    // The condition variable wakes Wait, the eventfd wakes WaitServing. The counter stays above
    // zero until read, so a waiter that starts polling after this still sees it.
    std::uint64_t one = 1;
    (void)!write(done_fd, &one, sizeof one);
}

bool Pending::Wait(std::uint64_t microseconds)
{
    std::unique_lock lock(mutex);
    // The predicate covers a Finish that came before the wait and spurious wake-ups. Running out
    // of time leaves `done` false, and a late Finish then only touches the shared Pending.
    cv.wait_for(lock, CallerWait(microseconds), [this] { return done; });
    return done && ok;
}

bool Pending::WaitServing(std::uint64_t microseconds)
{
    auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(CallerWait(microseconds));
    WaitServingSent(done_fd, static_cast<int>(limit.count()));
    // The outcome is read from `done` under the lock, not from how the serving wait ended.
    std::lock_guard lock(mutex);
    return done && ok;
}

bool OnBusThread(std::uint64_t microseconds, const std::shared_ptr<Pending>& pending,
    std::function<bool(Connection&, Pending&)> work, bool serving)
{
    Bus& bus = TheBus();
    // The job holds its own reference to the Pending, so it may run after the caller has left.
    // Without a connection it finishes at once, sparing the caller the full wait.
    bool queued = bus.Submit([&bus, pending, work = std::move(work)] {
        Connection& connection = bus.connection();
        if (!connection.EnsureConnected()) {
            pending->Finish(false);
            return;
        }
        // Work that starts an asynchronous call finishes the pending itself.
        if (!work(connection, *pending))
            pending->Finish(false);
    });
    if (!queued)
        return false;
    return serving ? pending->WaitServing(microseconds) : pending->Wait(microseconds);
}

bool Call(Connection& connection, const std::string& destination, const std::string& path, const char* member,
    const std::function<int(sd_bus_message*)>& append, const std::function<int(sd_bus_message*)>& read)
{
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(
        connection.handle(), &call, destination.c_str(), path.c_str(), kWindowInterface, member);
    // Each step runs only if those before it succeeded, and the releases at the end run
    // regardless, as they accept null and an unset error.
    if (r >= 0 && append)
        r = append(call);
    // Blocks the bus thread for up to 5 s; an error reply comes back as a negative result.
    if (r >= 0)
        r = sd_bus_call(connection.handle(), call, kQuickCallMicroseconds, &error, &reply);
    if (r >= 0 && read)
        r = read(reply);
    sd_bus_error_free(&error);
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    return r >= 0;
}

}

void SetSendTimeout(DWORD milliseconds) { detail::t_send_timeout = milliseconds; }

namespace test {

// Replaces the whole wait, margin included; 0 brings the computed one back.
void SetCallerWait(std::chrono::milliseconds limit) { detail::g_callerWait = limit.count(); }

}

}

LRESULT SendMessageTimeoutW(
    HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout, DWORD_PTR* result)
{
    using namespace platform::bus;
    if (!IsForeignHandle(hwnd) && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    DWORD before = detail::t_send_timeout;
    // A time-out of 0 becomes 1 ms, as 0 in t_send_timeout would select the default limit.
    detail::t_send_timeout = timeout ? timeout : 1;
    // Preset because local windows and refused messages do not set it.
    detail::t_send_answered = true;
    LRESULT value = SendMessageW(hwnd, message, wParam, lParam);
    detail::t_send_timeout = before;
    // Written before the time-out check, so an unanswered send stores 0. The window's own answer
    // goes here; the return value only tells whether the send went through.
    if (result)
        *result = static_cast<DWORD_PTR>(value);
    // The handle is checked too: a local window's procedure may itself have sent to another
    // process and cleared the flag on this thread.
    if (IsForeignHandle(hwnd) && !detail::t_send_answered) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    return TRUE;
}
