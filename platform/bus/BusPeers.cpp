/*
 * Keeps this process's connection to D-Bus and turns what peers send into window calls. Connection
 * opens the bus, claims the process name and drains incoming messages; the handlers it registers
 * pass broadcasts and method calls to Inbound. Inbound reads a call with ReadCall, lets Decide
 * judge it, finds the window and acts on it. Sends may block, so they run on Workers, and their
 * results return to the bus thread through Submit for the reply. Closing the connection clears the
 * titles and pids kept for it.
 */
#include "platform/bus/BusInternal.h"
#include "platform/bus/BusTesting.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/bus/BusRead.h"
#include "platform/bus/WindowSeam.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace platform::bus {

namespace detail {

Connection::Connection(Bus& thread)
    : m_inbound(*this, thread)
{
}

// Traces the first failure of an outage only. The flag stays set until a connect succeeds or Reset
// clears it, and PublishTitles reads it so as not to retry on every call.
void Connection::Drop(const char* why)
{
    if (!m_outageTraced)
        Trace("BUS : no message bus (%s); messages stay in this process\r\n", why);
    m_outageTraced = true;
    Close();
}

void Connection::Close()
{
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
    m_bus = nullptr;
    // Both describe the closed connection: unique names such as :1.42 are handed out by one bus
    // and mean nothing on the next.
    m_titles.Clear();
    m_pids.clear();
}

void Connection::Reset()
{
    Close();
    m_outageTraced = false;
    m_inbound.ForgetRefusals();
}

// The set-up steps are chained through r: each runs only when the one before succeeded, and a
// single check at the end drops the half-made connection.
bool Connection::EnsureConnected()
{
    if (m_bus)
        return true;
    const char* which = std::getenv("VELKA_BUS");
    bool system = which && std::strcmp(which, "system") == 0;
    sd_bus* bus = nullptr;
    int r = system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus);
    if (r < 0) {
        Drop(std::strerror(-r));
        return false;
    }
    // Stored before the remaining steps, so that Drop closes it if one of them fails.
    m_bus = bus;
    const char* unique = nullptr;
    r = sd_bus_get_unique_name(m_bus, &unique);
    if (r >= 0) {
        m_unique = unique;
        // With flags 0 the request fails instead of queueing when another connection owns the
        // name.
        r = sd_bus_request_name(m_bus, ProcessBusName(GetCurrentProcessId()).c_str(), 0);
    }
    if (r >= 0) {
        std::string rule = std::string("type='signal',interface='") + kMessagesInterface + "',member='" + kBroadcast
            + "',path='" + kMessagesPath + "'";
        r = sd_bus_add_match(m_bus, nullptr, rule.c_str(), &Inbound::OnBroadcast, &m_inbound);
    }
    if (r >= 0) {
        // Learn each process's pid when it takes its name: a short-lived
        // broadcaster may be gone before we could ask the bus about it.
        std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',")
            + "arg0namespace='org.velka.Process'";
        r = sd_bus_add_match(m_bus, nullptr, rule.c_str(), &Connection::OnNameOwner, this);
    }
    if (r >= 0)
        r = sd_bus_add_fallback(m_bus, nullptr, "/org/velka", &Inbound::OnCall, &m_inbound);
    if (r < 0) {
        Drop(std::strerror(-r));
        return false;
    }
    m_outageTraced = false;
    SyncWindows();
    return true;
}

// Returns 0 when the pid cannot be found. A cache miss costs a round trip to the bus.
DWORD Connection::PidOf(const char* name)
{
    if (auto it = m_pids.find(name); it != m_pids.end())
        return it->second;
    sd_bus_creds* creds = nullptr;
    pid_t pid = 0;
    if (sd_bus_get_name_creds(m_bus, name, SD_BUS_CREDS_PID, &creds) >= 0) {
        if (sd_bus_creds_get_pid(creds, &pid) < 0)
            pid = 0;
        sd_bus_creds_unref(creds);
    }
    // Only unique names are kept: a well-known name can pass to another process, which would leave
    // a stale pid.
    if (pid > 0 && name[0] == ':')
        m_pids[name] = static_cast<DWORD>(pid);
    return static_cast<DWORD>(pid);
}

// When org.velka.Process.p123 goes to :1.42, this stores 123 under :1.42, and PidOf then answers
// without asking the bus.
int Connection::OnNameOwner(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto* self = static_cast<Connection*>(userdata);
    const char *name = nullptr, *before = nullptr, *after = nullptr;
    if (sd_bus_message_read(m, "sss", &name, &before, &after) < 0)
        return 0;
    std::string_view prefix = kProcessPrefix, text = name;
    if (text.substr(0, prefix.size()) != prefix)
        return 0;
    if (before && *before)
        self->m_pids.erase(before);
    auto digits = text.substr(prefix.size());
    DWORD pid = 0;
    for (char c : digits) {
        // Checked before multiplying: pid is at most 107374182 below, so the result stays at or
        // under 1073741829 and fits a DWORD.
        if (c < '0' || c > '9' || pid > 0x3FFFFFFF / 10)
            return 0;
        pid = pid * 10 + static_cast<DWORD>(c - '0');
    }
    if (after && *after && pid)
        self->m_pids[after] = pid;
    return 0;
}

void Connection::PublishTitles()
{
    if (m_bus || (!m_outageTraced && !LocalTopLevelWindows().empty()))
        EnsureConnected();
    SyncWindows();
}

// sd_bus_process handles at most one message a call, so it is repeated until it returns 0, meaning
// nothing is left to do.
void Connection::ProcessAll()
{
    while (m_bus) {
        int r = sd_bus_process(m_bus, nullptr);
        if (r < 0) {
            Drop(std::strerror(-r));
            return;
        }
        if (r == 0)
            return;
    }
}

// Only ever shortens timeout, which is in milliseconds with a negative value for no limit.
bool Connection::AddToPoll(pollfd& fd, int& timeout) const
{
    if (!m_bus)
        return false;
    fd.fd = sd_bus_get_fd(m_bus);
    fd.events = static_cast<short>(sd_bus_get_events(m_bus));
    std::uint64_t until = 0;
    // sd-bus gives an absolute CLOCK_MONOTONIC time in microseconds, UINT64_MAX meaning none.
    if (sd_bus_get_timeout(m_bus, &until) >= 0 && until != UINT64_MAX) {
        timespec ts {};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::uint64_t current = std::uint64_t(ts.tv_sec) * 1000000 + std::uint64_t(ts.tv_nsec) / 1000;
        // Rounded up: 1500 us left gives 2 ms. Rounding down would turn the last part of a
        // millisecond into 0 and make the poll spin.
        int bus_timeout = until <= current ? 0 : static_cast<int>((until - current + 999) / 1000);
        timeout = timeout < 0 ? bus_timeout : std::min(timeout, bus_timeout);
    }
    return true;
}

Inbound::Inbound(Connection& connection, Bus& thread)
    : m_connection(connection)
    , m_thread(thread)
{
}

void Inbound::SetBroadcastObserver(BroadcastObserver observer)
{
    std::lock_guard lock(m_observerMutex);
    m_broadcastObserver = std::move(observer);
}

void Inbound::SetInboundObserver(std::function<void(std::string_view)> observer)
{
    std::lock_guard lock(m_observerMutex);
    m_inboundObserver = std::move(observer);
}

int Inbound::OnBroadcast(sd_bus_message* m, void* self, sd_bus_error*)
{
    static_cast<Inbound*>(self)->Broadcast(m);
    return 0;
}

void Inbound::Broadcast(sd_bus_message* m)
{
    const char* sender = sd_bus_message_get_sender(m);
    if (sender && sender == m_connection.unique())
        return; // our own windows had it from the window system already
    const char* name = nullptr;
    std::uint32_t message = 0;
    std::int64_t wParam = 0, lParam = 0;
    if (sd_bus_message_read(m, "suxx", &name, &message, &wParam, &lParam) < 0)
        return;
    std::string_view text = name;
    if (text.size() > kMaxMessageName || !IsUtf8(text) || std::memchr(text.data(), 0, text.size())) {
        Trace("BUS : broadcast with a bad name dropped\r\n");
        return;
    }
    // A stop request names its window: WM_CLOSE to every window at once is
    // nothing a peer sends.
    if (text.empty() && (message == WM_CLOSE || !AcceptedFromPeers(message))) {
        TraceRefusal(sender, "broadcast", message);
        return;
    }
    std::u16string wide = Utf8ToUtf16(text);
    // A name is registered here to get this process's id for it; the number in the signal is then
    // ignored.
    UINT id = text.empty() ? message : RegisterWindowMessageW(wide.c_str());
    if (id == 0)
        return;
    // Posted, not sent, so the bus thread does not wait for a window's owner to handle it.
    for (const auto& w : LocalTopLevelWindows())
        PostMessageW(w.hwnd, id, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    // Copied under the lock and called after it is released, so an observer can replace itself
    // without deadlock.
    BroadcastObserver observer;
    {
        std::lock_guard lock(m_observerMutex);
        observer = m_broadcastObserver;
    }
    if (observer)
        observer(sender ? m_connection.PidOf(sender) : 0, wide, id, wParam, lParam);
}

// Once per sender and message, so a peer that keeps sending fills no log;
// the set is bounded for the same reason.
void Inbound::TraceRefusal(const char* sender, const char* how, UINT message)
{
    constexpr std::size_t kMaxTraced = 4096;
    DWORD pid = sender ? m_connection.PidOf(sender) : 0;
    // The size test comes first, so the set stops at 4096 pairs; a pair already in it makes insert
    // report false.
    if (m_refusalsTraced.size() >= kMaxTraced || !m_refusalsTraced.insert({ pid, message }).second)
        return;
    Trace("BUS : message 0x%04X %s by process %u refused: not accepted from other processes\r\n", message, how,
        static_cast<unsigned>(pid));
    if (m_refusalsTraced.size() == kMaxTraced)
        Trace("BUS : %zu refused (process, message) pairs traced; later refusals are not traced\r\n", kMaxTraced);
}

int Inbound::OnCall(sd_bus_message* m, void* self, sd_bus_error*)
{
    if (!sd_bus_message_is_method_call(m, nullptr, nullptr))
        return 0;
    return static_cast<Inbound*>(self)->Serve(m);
}

// For the titled path, the bus name the caller addressed picks the window. Otherwise the number
// comes from the peer's path, so it is used as a handle only if it is one of our top-level
// windows.
HWND Inbound::Resolve(const Decision& d, sd_bus_message* m)
{
    if (d.titled) {
        const char* destination = sd_bus_message_get_destination(m);
        return destination ? m_connection.titles().WindowOf(destination) : nullptr;
    }
    HWND hwnd = reinterpret_cast<HWND>(d.window);
    return IsLocalTopLevel(hwnd) ? hwnd : nullptr;
}

void Inbound::Observe(std::string_view line)
{
    std::function<void(std::string_view)> observer;
    {
        std::lock_guard lock(m_observerMutex);
        observer = m_inboundObserver;
    }
    if (observer)
        observer(line);
}

int Inbound::Serve(sd_bus_message* m)
{
    InboundCall call;
    if (!ReadCall(m, &call))
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_INVALID_ARGS, "unreadable arguments");
    Decision d = Decide(call);
    if (d.unlisted)
        TraceRefusal(sd_bus_message_get_sender(m), call.member == "Send" ? "sent" : "posted", call.message);
    if (d.action == Action::Refuse)
        return sd_bus_reply_method_errorf(m, d.error, "%s", d.why.c_str());
    if (d.action == Action::Windows) {
        std::vector<std::uint64_t> numbers;
        for (const auto& w : LocalTopLevelWindows())
            numbers.push_back(reinterpret_cast<std::uintptr_t>(w.hwnd));
        sd_bus_message* reply = nullptr;
        int r = sd_bus_message_new_method_return(m, &reply);
        if (r >= 0)
            r = sd_bus_message_append_array(reply, 't', numbers.data(), numbers.size() * sizeof(std::uint64_t));
        if (r >= 0)
            r = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return r < 0 ? r : 1;
    }
    HWND hwnd = Resolve(d, m);
    if (!hwnd)
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_OBJECT, "no such window");
    switch (d.action) {
    case Action::Post: {
        std::u16string wide = Utf8ToUtf16(call.name);
        UINT id = call.name.empty() ? call.message : RegisterWindowMessageW(wide.c_str());
        BOOL posted = id != 0 && PostMessageW(hwnd, id, static_cast<WPARAM>(call.wParam), call.lParam);
        return sd_bus_reply_method_return(m, "b", posted);
    }
    case Action::Send: {
        std::u16string wide = Utf8ToUtf16(call.name);
        UINT id = call.name.empty() ? call.message : RegisterWindowMessageW(wide.c_str());
        SendFromWorker(m, hwnd, id, call.wParam, call.lParam, std::nullopt);
        // Says the call is handled although its reply is not written yet; the job the worker
        // submits brings it later.
        return 1;
    }
    case Action::CopyData:
        // dwData travels in the lParam parameter, and the worker puts it back into the
        // COPYDATASTRUCT.
        SendFromWorker(m, hwnd, WM_COPYDATA, call.wParam, call.dwData, std::move(call.data));
        return 1;
    case Action::Show:
        Observe("show " + std::to_string(call.show));
        return sd_bus_reply_method_return(m, "b", ShowWindow(hwnd, call.show));
    case Action::BringToTop:
        Observe("bringtotop");
        return sd_bus_reply_method_return(m, "b", BringWindowToTop(hwnd));
    case Action::Title: {
        char16_t title[256] {};
        GetWindowTextW(hwnd, title, 256);
        return sd_bus_reply_method_return(m, "s", Utf16ToUtf8(title).c_str());
    }
    case Action::Id:
        // The call is variadic, so the argument must have exactly the 64 bits that t stands for.
        return sd_bus_reply_method_return(m, "t", std::uint64_t { reinterpret_cast<std::uintptr_t>(hwnd) });
    default:
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
}

// A sent message waits for the owner thread, which may itself be sending to
// us: a worker waits instead of the bus thread, which only writes the reply.
void Inbound::SendFromWorker(sd_bus_message* m, HWND hwnd, UINT message, std::int64_t wParam, std::int64_t lParam,
    std::optional<std::string> copyData)
{
    // Unreferenced wherever the last copy goes: after the reply, or with the
    // job when the bus stopped first.
    std::shared_ptr<sd_bus_message> call(sd_bus_message_ref(m), sd_bus_message_unref);
    m_workers.Run([&thread = m_thread, call, hwnd, message, wParam, lParam, data = std::move(copyData)]() mutable {
        LRESULT result = 0;
        // A data that holds a value means CopyData, even with no bytes. cds and the bytes stay
        // alive on this worker until SendMessageW returns, which is as long as the receiver may
        // use them.
        if (data) {
            COPYDATASTRUCT cds;
            cds.dwData = static_cast<ULONG_PTR>(lParam);
            cds.cbData = static_cast<DWORD>(data->size());
            cds.lpData = data->empty() ? nullptr : data->data();
            result = SendMessageW(hwnd, WM_COPYDATA, static_cast<WPARAM>(wParam), reinterpret_cast<LPARAM>(&cds));
        } else {
            result = SendMessageW(hwnd, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
        }
        // Moved, so the last reference goes on the bus thread (sd-bus is not thread-safe).
        thread.Submit(
            [call = std::move(call), result] { sd_bus_reply_method_return(call.get(), "x", std::int64_t { result }); });
    });
}

// Starts a thread only when none counts as idle and the limit is not reached; otherwise the task
// waits in the queue, first in, first out.
void Workers::Run(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    if (m_idle == 0 && m_count < kMaxWorkers) {
        ++m_count;
        std::thread([this] { Loop(); }).detach();
    }
    m_ready.notify_one();
}

// m_idle counts the workers waiting here. The loop has no exit, so m_count never falls and the
// Workers object must outlive its detached threads.
void Workers::Loop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_ready.wait(lock, [this] { return !m_tasks.empty(); });
        --m_idle;
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // Unlocked while the task runs, because a send can block for long and Run needs the mutex
        // to queue the next one.
        lock.unlock();
        task();
        lock.lock();
    }
}

}

void SetBroadcastObserver(BroadcastObserver observer)
{
    detail::TheBus().connection().inbound().SetBroadcastObserver(std::move(observer));
}

void SetInboundObserver(std::function<void(std::string_view line)> observer)
{
    detail::TheBus().connection().inbound().SetInboundObserver(std::move(observer));
}

namespace test {

// Reset runs on the bus thread, which uses the connection. pending is shared because this wait is
// limited and the job may finish after it has given up.
void Disconnect()
{
    auto& bus = detail::TheBus();
    auto pending = std::make_shared<detail::Pending>();
    if (bus.Submit([&bus, pending] {
            bus.connection().Reset();
            pending->Finish(true);
        }))
        pending->Wait(detail::kQuickCallMicroseconds);
}

}

}
