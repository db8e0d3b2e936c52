#include "platform/bus/Bus.h"
#include "platform/bus/BusTesting.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/bus/BusProtocol.h"
#include "platform/bus/BusRead.h"
#include "platform/bus/WindowSeam.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHooks.h"

#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace platform::bus {

namespace {

// The window system tells the bus thread when top-level windows change; a
// title that another process owns is asked for again this often, until it
// is ours or its window is gone.
constexpr int kRefreshMilliseconds = 200;
// A caller waits this much longer than its call may take before it gives up
// on the bus thread itself.
constexpr auto kCallerMargin = std::chrono::seconds(5);
constexpr std::uint64_t kQuickCallMicroseconds = 5'000'000;
// The bus thread waits on a peer a quick call's time at most: an exit waits
// that long and a second more for it, then leaves it running.
constexpr auto kExitWait = std::chrono::microseconds(kQuickCallMicroseconds) + std::chrono::seconds(1);

thread_local DWORD t_send_timeout = 0;
// Whether the calling thread's last send to another process was answered.
thread_local bool t_send_answered = true;

std::uint64_t SendMicroseconds()
{
    return t_send_timeout ? std::uint64_t { t_send_timeout } * 1000 : kDefaultCallMicroseconds;
}

// Tests hold a waking thread up after its wake-up.
std::atomic<void (*)()> g_wakeHook { nullptr };

// Tests give up sooner (0: not set).
std::atomic<std::chrono::milliseconds::rep> g_callerWait { 0 };

std::chrono::microseconds CallerWait(std::uint64_t microseconds)
{
    if (auto limit = g_callerWait.load())
        return std::chrono::milliseconds(limit);
    return std::chrono::microseconds(microseconds) + kCallerMargin;
}

// Where a caller waits for the bus thread.
struct Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool done { false };
    bool ok { false };
    std::int64_t value { 0 };
    HWND hwnd { nullptr };
    std::vector<HWND> windows;

    void Finish(bool success)
    {
        std::lock_guard lock(mutex);
        if (done)
            return;
        done = true;
        ok = success;
        cv.notify_all();
        std::uint64_t one = 1;
        (void)!write(done_fd, &one, sizeof one);
    }
    bool Wait(std::uint64_t microseconds)
    {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, CallerWait(microseconds), [this] { return done; });
        return done && ok;
    }
    // The same, serving what is sent to the caller's windows meanwhile.
    bool WaitServing(std::uint64_t microseconds)
    {
        auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(CallerWait(microseconds));
        WaitServingSent(done_fd, static_cast<int>(limit.count()));
        std::lock_guard lock(mutex);
        return done && ok;
    }
    Pending() = default;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending()
    {
        if (done_fd >= 0)
            close(done_fd);
    }
    int done_fd { eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) };
};

// Threads that wait for sent messages on behalf of the bus thread. They are
// kept for the next send (a new thread per send costs more than the hop), and
// grow up to a bound when sends hang; beyond it sends queue.
class Workers {
public:
    void Run(std::function<void()> task)
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_idle == 0 && m_count < kMaxWorkers) {
            ++m_count;
            std::thread([this] { Loop(); }).detach();
        }
        m_ready.notify_one();
    }

private:
    static constexpr int kMaxWorkers = 16;
    void Loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_ready.wait(lock, [this] { return !m_tasks.empty(); });
            --m_idle;
            auto task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    int m_idle { 0 };
    int m_count { 0 };
};

class Bus {
public:
    Bus();
    ~Bus() = delete;
    Bus(const Bus&) = delete;
    Bus& operator=(const Bus&) = delete;

    using Job = std::function<void()>;
    // False (and dropped) once the bus has stopped.
    bool Submit(Job job);
    // Asks the thread to end; returns at once.
    void RequestStop();
    // Asks the thread to end and waits for it, `limit` at most.
    void Stop(std::chrono::milliseconds limit);
    bool WaitEnded(std::chrono::milliseconds limit);
    void SetLoopHook(std::function<void()> hook);
    // A top-level window was made, destroyed, renamed or reordered: the
    // titles are published again. Any thread; takes no lock.
    void WindowsChanged();

    // On the bus thread.
    bool EnsureConnected();
    void Reset();
    void SyncWindows();
    sd_bus* connection() const { return m_bus; }
    bool OwnsTitle(const std::string& name) const { return m_titles.count(name) != 0; }
    DWORD PidOf(const char* name);

    std::mutex observer_mutex;
    BroadcastObserver broadcast_observer;
    std::function<void(std::string_view)> inbound_observer;

private:
    void Loop();
    // After the state that the loop looks at has changed.
    void Wake();
    void TakeWake();
    void RunJobs();
    void Drop(const char* why);
    void Close();
    void ProcessAll();
    static int OnBroadcast(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnCall(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnNameOwner(sd_bus_message* m, void* self, sd_bus_error* error);
    void Broadcast(sd_bus_message* m);
    int Serve(sd_bus_message* m);
    void TraceRefusal(const char* sender, const char* how, UINT message);
    HWND Resolve(const Decision& d, sd_bus_message* m);
    void SendFromWorker(sd_bus_message* m, HWND hwnd, UINT message, std::int64_t wParam, std::int64_t lParam,
        std::optional<std::string> copyData);

    sd_bus* m_bus { nullptr };
    std::string m_unique;
    bool m_outageTraced { false };
    std::map<std::string, HWND> m_titles; // bus names we own, to their window
    std::map<std::string, bool> m_refusedTitles; // owned elsewhere
    std::map<std::string, DWORD> m_pids; // unique name to pid
    std::set<std::pair<DWORD, UINT>> m_refusalsTraced; // (sender pid, message)
    int m_wake { -1 };
    std::atomic<bool> m_windowsChanged { true };
    std::mutex m_mutex;
    std::deque<Job> m_jobs;
    bool m_stop { false };
    bool m_ended { false };
    std::condition_variable m_endedChanged;
    std::function<void()> m_loopHook;
    Workers m_workers;
    std::thread m_thread;
};

std::atomic<std::chrono::milliseconds::rep> g_exitWait {
    std::chrono::duration_cast<std::chrono::milliseconds>(kExitWait).count()
};

// The program's own SIGTERM and SIGINT handlers post a close or set a flag
// that nothing reads once the exit has begun: from here on the signals end
// the process, as `timeout` and Ctrl-C expect. One that was ignored stays
// ignored.
void EndOnCloseSignals()
{
    for (int signal : { SIGTERM, SIGINT }) {
        struct sigaction action { };
        if (sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN)
            continue;
        action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

// Never freed: a worker that still answers a send at exit may hand its reply
// over after the thread ended (the reply is then dropped), and a thread that
// did not end in time runs on in it until the process is gone.
struct StopAtExit {
    Bus* bus;
    ~StopAtExit()
    {
        EndOnCloseSignals();
        bus->Stop(std::chrono::milliseconds(g_exitWait.load()));
    }
};

Bus& TheBus()
{
    static Bus* bus = new Bus;
    static StopAtExit stop { bus };
    return *bus;
}

Bus::Bus()
{
    TouchWindowState(); // built first, so it is destroyed after this thread ends
    m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { Loop(); });
}

void Bus::RequestStop()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return;
        m_stop = true;
    }
    Wake();
}

bool Bus::WaitEnded(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_endedChanged.wait_for(lock, limit, [this] { return m_ended; });
}

// Called once, at exit. A thread that did not end in time is left running:
// the Bus is never freed, so its std::thread is never destroyed joinable.
void Bus::Stop(std::chrono::milliseconds limit)
{
    RequestStop();
    const bool ended = WaitEnded(limit);
    if (!m_thread.joinable())
        return;
    if (!ended) {
        m_thread.detach();
        return; // its jobs stay with it: their sd-bus messages are its own
    }
    m_thread.join();
    std::lock_guard lock(m_mutex);
    m_jobs.clear(); // what they hold is let go; nobody runs them any more
}

void Bus::SetLoopHook(std::function<void()> hook)
{
    {
        std::lock_guard lock(m_mutex);
        m_loopHook = std::move(hook);
    }
    Wake();
}

void Bus::WindowsChanged()
{
    m_windowsChanged.store(true);
    Wake();
}

bool Bus::Submit(Job job)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stop)
            return false;
        m_jobs.push_back(std::move(job));
    }
    Wake();
    return true;
}

void Bus::Wake()
{
    std::uint64_t one = 1;
    (void)!write(m_wake, &one, sizeof one);
    if (auto hook = g_wakeHook.load())
        hook();
}

void Bus::TakeWake()
{
    std::uint64_t count = 0;
    (void)!read(m_wake, &count, sizeof count);
}

void Bus::RunJobs()
{
    for (;;) {
        Job job;
        {
            std::lock_guard lock(m_mutex);
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
    }
}

void Bus::Drop(const char* why)
{
    if (!m_outageTraced)
        Trace("BUS : no message bus (%s); messages stay in this process\r\n", why);
    m_outageTraced = true;
    Close();
}

void Bus::Close()
{
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
    m_bus = nullptr;
    m_titles.clear();
    m_refusedTitles.clear();
    m_pids.clear();
}

void Bus::Reset()
{
    Close();
    m_outageTraced = false;
    m_refusalsTraced.clear();
}

bool Bus::EnsureConnected()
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
    m_bus = bus;
    const char* unique = nullptr;
    r = sd_bus_get_unique_name(m_bus, &unique);
    if (r >= 0) {
        m_unique = unique;
        r = sd_bus_request_name(m_bus, ProcessBusName(GetCurrentProcessId()).c_str(), 0);
    }
    if (r >= 0) {
        std::string rule = std::string("type='signal',interface='") + kMessagesInterface + "',member='" + kBroadcast
            + "',path='" + kMessagesPath + "'";
        r = sd_bus_add_match(m_bus, nullptr, rule.c_str(), &Bus::OnBroadcast, this);
    }
    if (r >= 0) {
        // Learn each process's pid when it takes its name: a short-lived
        // broadcaster may be gone before we could ask the bus about it.
        std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',")
            + "arg0namespace='org.velka.Process'";
        r = sd_bus_add_match(m_bus, nullptr, rule.c_str(), &Bus::OnNameOwner, this);
    }
    if (r >= 0)
        r = sd_bus_add_fallback(m_bus, nullptr, "/org/velka", &Bus::OnCall, this);
    if (r < 0) {
        Drop(std::strerror(-r));
        return false;
    }
    m_outageTraced = false;
    SyncWindows();
    return true;
}

DWORD Bus::PidOf(const char* name)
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
    if (pid > 0 && name[0] == ':')
        m_pids[name] = static_cast<DWORD>(pid);
    return static_cast<DWORD>(pid);
}

// Owns one title name per titled window (the topmost wins a shared title)
// and lets go of the names of windows that are gone or renamed.
void Bus::SyncWindows()
{
    if (!m_bus)
        return;
    std::map<std::string, HWND> wanted;
    for (const auto& w : LocalTopLevelWindows()) {
        if (w.title.empty())
            continue;
        if (auto name = TitleBusName(w.title))
            wanted.emplace(*name, w.hwnd);
    }
    for (auto it = m_titles.begin(); it != m_titles.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        sd_bus_release_name(m_bus, it->first.c_str());
        it = m_titles.erase(it);
    }
    std::erase_if(m_refusedTitles, [&](const auto& entry) { return !wanted.count(entry.first); });
    for (const auto& [name, hwnd] : wanted) {
        if (m_titles.count(name)) {
            m_titles[name] = hwnd;
            continue;
        }
        if (m_refusedTitles.count(name))
            continue;
        int r = sd_bus_request_name(m_bus, name.c_str(), 0);
        if (r >= 0)
            m_titles[name] = hwnd;
        else
            m_refusedTitles[name] = true;
    }
}

void Bus::ProcessAll()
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

void Bus::Loop()
{
    auto next_refresh = std::chrono::steady_clock::now();
    for (;;) {
        // The wake event is taken before the stop flag and the jobs are
        // looked at: whatever is asked after this leaves it set for the poll.
        TakeWake();
        std::function<void()> hook;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop)
                break;
            hook = std::exchange(m_loopHook, nullptr);
        }
        if (hook)
            hook();
        RunJobs();
        ProcessAll();
        auto now = std::chrono::steady_clock::now();
        if (m_windowsChanged.exchange(false) || (!m_refusedTitles.empty() && now >= next_refresh)) {
            // A process that shows windows wants to hear broadcasts.
            if (m_bus || (!m_outageTraced && !LocalTopLevelWindows().empty()))
                EnsureConnected();
            SyncWindows();
            next_refresh = now + std::chrono::milliseconds(kRefreshMilliseconds);
        }
        pollfd fds[2] = { { m_wake, POLLIN, 0 }, { -1, 0, 0 } };
        // Only a refused title is asked for again; otherwise the socket and
        // the wake event are all there is to wait for.
        int timeout = -1;
        if (!m_refusedTitles.empty())
            timeout = std::max(0,
                static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(next_refresh - now).count() + 1));
        if (m_bus) {
            fds[1].fd = sd_bus_get_fd(m_bus);
            fds[1].events = static_cast<short>(sd_bus_get_events(m_bus));
            std::uint64_t until = 0;
            if (sd_bus_get_timeout(m_bus, &until) >= 0 && until != UINT64_MAX) {
                timespec ts {};
                clock_gettime(CLOCK_MONOTONIC, &ts);
                std::uint64_t current = std::uint64_t(ts.tv_sec) * 1000000 + std::uint64_t(ts.tv_nsec) / 1000;
                int bus_timeout = until <= current ? 0 : static_cast<int>((until - current + 999) / 1000);
                timeout = timeout < 0 ? bus_timeout : std::min(timeout, bus_timeout);
            }
        }
        while (poll(fds, m_bus ? 2 : 1, timeout) < 0 && errno == EINTR) { }
    }
    if (m_bus)
        sd_bus_flush_close_unref(m_bus);
    m_bus = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_endedChanged.notify_all();
}

int Bus::OnBroadcast(sd_bus_message* m, void* self, sd_bus_error*)
{
    static_cast<Bus*>(self)->Broadcast(m);
    return 0;
}

void Bus::Broadcast(sd_bus_message* m)
{
    const char* sender = sd_bus_message_get_sender(m);
    if (sender && sender == m_unique)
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
    UINT id = text.empty() ? message : RegisterWindowMessageW(wide.c_str());
    if (id == 0)
        return;
    for (const auto& w : LocalTopLevelWindows())
        PostMessageW(w.hwnd, id, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    BroadcastObserver observer;
    {
        std::lock_guard lock(observer_mutex);
        observer = broadcast_observer;
    }
    if (observer)
        observer(sender ? PidOf(sender) : 0, wide, id, wParam, lParam);
}

// Once per sender and message, so a peer that keeps sending fills no log;
// the set is bounded for the same reason.
void Bus::TraceRefusal(const char* sender, const char* how, UINT message)
{
    constexpr std::size_t kMaxTraced = 4096;
    DWORD pid = sender ? PidOf(sender) : 0;
    if (m_refusalsTraced.size() >= kMaxTraced || !m_refusalsTraced.insert({ pid, message }).second)
        return;
    Trace("BUS : message 0x%04X %s by process %u refused: not accepted from other processes\r\n", message, how,
        static_cast<unsigned>(pid));
    if (m_refusalsTraced.size() == kMaxTraced)
        Trace("BUS : %zu refused (process, message) pairs traced; later refusals are not traced\r\n", kMaxTraced);
}

int Bus::OnNameOwner(sd_bus_message* m, void* userdata, sd_bus_error*)
{
    auto* self = static_cast<Bus*>(userdata);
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
        if (c < '0' || c > '9' || pid > 0x3FFFFFFF / 10)
            return 0;
        pid = pid * 10 + static_cast<DWORD>(c - '0');
    }
    if (after && *after && pid)
        self->m_pids[after] = pid;
    return 0;
}

int Bus::OnCall(sd_bus_message* m, void* self, sd_bus_error*)
{
    if (!sd_bus_message_is_method_call(m, nullptr, nullptr))
        return 0;
    return static_cast<Bus*>(self)->Serve(m);
}

HWND Bus::Resolve(const Decision& d, sd_bus_message* m)
{
    if (d.titled) {
        const char* destination = sd_bus_message_get_destination(m);
        auto it = destination ? m_titles.find(destination) : m_titles.end();
        return it == m_titles.end() ? nullptr : it->second;
    }
    HWND hwnd = reinterpret_cast<HWND>(d.window);
    return IsLocalTopLevel(hwnd) ? hwnd : nullptr;
}

int Bus::Serve(sd_bus_message* m)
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
    auto observe = [this](std::string_view line) {
        std::function<void(std::string_view)> observer;
        {
            std::lock_guard lock(observer_mutex);
            observer = inbound_observer;
        }
        if (observer)
            observer(line);
    };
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
        return 1;
    }
    case Action::CopyData:
        SendFromWorker(m, hwnd, WM_COPYDATA, call.wParam, call.dwData, std::move(call.data));
        return 1;
    case Action::Show:
        observe("show " + std::to_string(call.show));
        return sd_bus_reply_method_return(m, "b", ShowWindow(hwnd, call.show));
    case Action::BringToTop:
        observe("bringtotop");
        return sd_bus_reply_method_return(m, "b", BringWindowToTop(hwnd));
    case Action::Title: {
        char16_t title[256] {};
        GetWindowTextW(hwnd, title, 256);
        return sd_bus_reply_method_return(m, "s", Utf16ToUtf8(title).c_str());
    }
    case Action::Id:
        return sd_bus_reply_method_return(m, "t", std::uint64_t { reinterpret_cast<std::uintptr_t>(hwnd) });
    default:
        return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_METHOD, "no such method");
    }
}

// A sent message waits for the owner thread, which may itself be sending to
// us: a worker waits instead of the bus thread, which only writes the reply.
void Bus::SendFromWorker(sd_bus_message* m, HWND hwnd, UINT message, std::int64_t wParam, std::int64_t lParam,
    std::optional<std::string> copyData)
{
    // Unreferenced wherever the last copy goes: after the reply, or with the
    // job when the bus stopped first.
    std::shared_ptr<sd_bus_message> call(sd_bus_message_ref(m), sd_bus_message_unref);
    m_workers.Run([this, call, hwnd, message, wParam, lParam, data = std::move(copyData)]() mutable {
        LRESULT result = 0;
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
        Submit(
            [call = std::move(call), result] { sd_bus_reply_method_return(call.get(), "x", std::int64_t { result }); });
    });
}

// Our own pid in a foreign handle names a window that is gone (ours are local).
bool IsOtherProcessWindow(HWND hwnd) { return IsForeignHandle(hwnd) && ForeignPid(hwnd) != GetCurrentProcessId(); }

// Runs `work` on the bus thread once connected; false without a bus. The
// caller may have given up by then (the thread was held up): `work` owns
// what it uses, and `pending` is shared for that reason.
bool OnBusThread(std::uint64_t microseconds, const std::shared_ptr<Pending>& pending,
    std::function<bool(Bus&, Pending&)> work, bool serving = false)
{
    Bus& bus = TheBus();
    bool queued = bus.Submit([&bus, pending, work = std::move(work)] {
        if (!bus.EnsureConnected()) {
            pending->Finish(false);
            return;
        }
        // Work that starts an asynchronous call finishes the pending itself.
        if (!work(bus, *pending))
            pending->Finish(false);
    });
    if (!queued)
        return false;
    return serving ? pending->WaitServing(microseconds) : pending->Wait(microseconds);
}

bool Call(Bus& bus, const std::string& destination, const std::string& path, const char* member,
    const std::function<int(sd_bus_message*)>& append, const std::function<int(sd_bus_message*)>& read)
{
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int r = sd_bus_message_new_method_call(
        bus.connection(), &call, destination.c_str(), path.c_str(), kWindowInterface, member);
    if (r >= 0 && append)
        r = append(call);
    if (r >= 0)
        r = sd_bus_call(bus.connection(), call, kQuickCallMicroseconds, &error, &reply);
    if (r >= 0 && read)
        r = read(reply);
    sd_bus_error_free(&error);
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    return r >= 0;
}

struct AsyncCall {
    std::shared_ptr<Pending> pending;
};

int OnSendReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto* call = static_cast<AsyncCall*>(userdata);
    std::int64_t value = 0;
    bool ok = !sd_bus_message_is_method_error(reply, nullptr) && sd_bus_message_read(reply, "x", &value) >= 0;
    {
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
    call->pending->Finish(false);
    delete call;
}

// Sends `call` (made when `r` >= 0) and hands its reply, or its loss, to
// `handler` with `pending`; the slot lives until then. Consumes `call`.
bool CallAsync(Bus& bus, int r, sd_bus_message* call, sd_bus_message_handler_t handler,
    const std::shared_ptr<Pending>& pending, std::uint64_t microseconds)
{
    sd_bus_slot* slot = nullptr;
    auto* userdata = new AsyncCall { pending };
    if (r >= 0)
        r = sd_bus_call_async(bus.connection(), &slot, call, handler, userdata, microseconds);
    sd_bus_message_unref(call);
    if (r < 0) {
        delete userdata;
        return false;
    }
    sd_bus_slot_set_destroy_callback(slot, OnSendSlotGone);
    sd_bus_slot_set_floating(slot, 1);
    sd_bus_slot_unref(slot);
    return true;
}

bool SendAsync(Bus& bus, Pending& pending, const std::shared_ptr<Pending>& keep, HWND hwnd, const char* member,
    std::uint64_t microseconds, const std::function<int(sd_bus_message*)>& append)
{
    (void)pending;
    sd_bus_message* call = nullptr;
    int r = sd_bus_message_new_method_call(bus.connection(), &call, ProcessBusName(ForeignPid(hwnd)).c_str(),
        WindowObjectPath(ForeignWindow(hwnd)).c_str(), kWindowInterface, member);
    if (r >= 0)
        r = append(call);
    return CallAsync(bus, r, call, OnSendReply, keep, microseconds);
}

BOOL EmitBroadcast(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CarriesPointer(message))
        return FALSE;
    std::string name;
    if (message >= kFirstRegisteredMessage)
        name = Utf16ToUtf8(RegisteredMessageName(message));
    auto pending = std::make_shared<Pending>();
    return OnBusThread(
        kQuickCallMicroseconds, pending, [name = std::move(name), message, wParam, lParam](Bus& bus, Pending& p) {
            int r = sd_bus_emit_signal(bus.connection(), kMessagesPath, kMessagesInterface, kBroadcast, "suxx",
                name.c_str(), std::uint32_t { message }, std::int64_t(wParam), std::int64_t(lParam));
            if (r >= 0)
                r = sd_bus_flush(bus.connection());
            p.Finish(r >= 0);
            return true;
        });
}

BOOL PostToForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (CarriesPointer(message))
        return FALSE;
    std::string name;
    if (message >= kFirstRegisteredMessage)
        name = Utf16ToUtf8(RegisteredMessageName(message));
    auto pending = std::make_shared<Pending>();
    bool ok = OnBusThread(
        kQuickCallMicroseconds, pending, [hwnd, name = std::move(name), message, wParam, lParam](Bus& bus, Pending& p) {
            int posted = 0;
            bool called = Call(
                bus, ProcessBusName(ForeignPid(hwnd)), WindowObjectPath(ForeignWindow(hwnd)), "Post",
                [&](sd_bus_message* m) {
                    return sd_bus_message_append(
                        m, "suxx", name.c_str(), std::uint32_t { message }, std::int64_t(wParam), std::int64_t(lParam));
                },
                [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "b", &posted); });
            p.Finish(called && posted);
            return true;
        });
    return ok ? TRUE : FALSE;
}

bool SendToForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    std::uint64_t limit = SendMicroseconds();
    auto pending = std::make_shared<Pending>();
    std::function<int(sd_bus_message*)> append;
    const char* member = "Send";
    if (message == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!cds || cds->cbData > kMaxCopyData || (cds->cbData && !cds->lpData))
            return true;
        member = "CopyData";
        std::string data(static_cast<const char*>(cds->lpData), cds->lpData ? cds->cbData : 0);
        std::int64_t dwData = static_cast<std::int64_t>(cds->dwData);
        append = [data, dwData, wParam](sd_bus_message* m) {
            int r = sd_bus_message_append(m, "xx", std::int64_t(wParam), dwData);
            return r < 0 ? r : sd_bus_message_append_array(m, 'y', data.data(), data.size());
        };
    } else if (CarriesPointer(message)) {
        return true; // answered 0, as a window of another process would
    } else {
        std::string name;
        if (message >= kFirstRegisteredMessage)
            name = Utf16ToUtf8(RegisteredMessageName(message));
        append = [name, message, wParam, lParam](sd_bus_message* m) {
            return sd_bus_message_append(
                m, "suxx", name.c_str(), std::uint32_t { message }, std::int64_t(wParam), std::int64_t(lParam));
        };
    }
    bool ok = OnBusThread(
        limit, pending,
        [hwnd, member, limit, pending, append = std::move(append)](
            Bus& bus, Pending& p) { return SendAsync(bus, p, pending, hwnd, member, limit, append); },
        true);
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
    return OnBusThread(kQuickCallMicroseconds, pending, [hwnd, member, append](Bus& bus, Pending& p) {
        int done = 0;
        bool called = Call(bus, ProcessBusName(ForeignPid(hwnd)), WindowObjectPath(ForeignWindow(hwnd)), member, append,
            [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "b", &done); });
        p.Finish(called && done);
        return true;
    });
}

HWND FindForeign(const std::u16string* className, const std::u16string* title)
{
    if (className || !title)
        return nullptr; // classes do not travel
    auto name = TitleBusName(*title);
    if (!name)
        return nullptr;
    auto pending = std::make_shared<Pending>();
    if (!OnBusThread(kQuickCallMicroseconds, pending, [name = *name](Bus& bus, Pending& p) {
            std::uint64_t window = 0;
            // A window of ours that was just destroyed: asking ourselves would stall this thread.
            if (bus.OwnsTitle(name))
                return false;
            if (!Call(bus, name, kWindowPath, "Id", nullptr,
                    [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "t", &window); }))
                return false;
            DWORD pid = bus.PidOf(name.c_str());
            if (pid == 0 || window == 0 || window > 0xFFFFFFFFu)
                return false;
            p.hwnd = ForeignHandle(pid, static_cast<std::uint32_t>(window));
            p.Finish(true);
            return true;
        }))
        return nullptr;
    return pending->hwnd;
}

// Every process is asked for its windows at once and each answer is awaited
// for a quick call's time at most, so a stopped peer costs that time once
// and its windows are left out.
struct WindowsQuery {
    std::shared_ptr<Pending> pending;
    std::vector<std::vector<HWND>> answers; // in the order the processes were asked
    std::size_t open { 0 };

    // On the bus thread, once per call that has ended (answered or not).
    void Ended()
    {
        if (--open != 0)
            return;
        {
            std::lock_guard lock(pending->mutex);
            for (auto& windows : answers)
                pending->windows.insert(pending->windows.end(), windows.begin(), windows.end());
        }
        pending->Finish(true);
    }
};

struct WindowsCall {
    std::shared_ptr<WindowsQuery> query;
    std::size_t index;
    DWORD pid;
};

int OnWindowsReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto* call = static_cast<WindowsCall*>(userdata);
    const void* data = nullptr;
    std::size_t size = 0;
    // A process without windows answers an empty array (no data).
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read_array(reply, 't', &data, &size) < 0
        || !data)
        return 0;
    std::vector<std::uint64_t> windows(size / sizeof(std::uint64_t));
    if (!windows.empty()) // an empty vector's data() may be null, which memcpy may not see
        std::memcpy(windows.data(), data, windows.size() * sizeof(std::uint64_t));
    for (auto w : windows) {
        if (w != 0 && w <= 0xFFFFFFFFu)
            call->query->answers[call->index].push_back(ForeignHandle(call->pid, static_cast<std::uint32_t>(w)));
    }
    return 0;
}

// Runs after the reply, after a time-out, and when the connection goes away.
void OnWindowsCallGone(void* userdata)
{
    auto* call = static_cast<WindowsCall*>(userdata);
    call->query->Ended();
    delete call;
}

std::vector<HWND> ListForeign()
{
    auto pending = std::make_shared<Pending>();
    std::string own = ProcessBusName(GetCurrentProcessId());
    if (!OnBusThread(kQuickCallMicroseconds, pending, [own, pending](Bus& bus, Pending&) {
            char** names = nullptr;
            if (sd_bus_list_names(bus.connection(), &names, nullptr) < 0)
                return false;
            auto query = std::make_shared<WindowsQuery>();
            query->pending = pending;
            query->open = 1; // this job's own share, so no answer finishes the query early
            std::string_view prefix = kProcessPrefix;
            for (char** n = names; n && *n; ++n) {
                std::string_view name = *n;
                DWORD pid = 0;
                if (name.substr(0, prefix.size()) == prefix && name != own)
                    pid = bus.PidOf(*n);
                sd_bus_message* call = nullptr;
                if (pid
                    && sd_bus_message_new_method_call(
                           bus.connection(), &call, *n, kProcessPath, kProcessInterface, "Windows")
                        >= 0) {
                    auto* userdata = new WindowsCall { query, query->answers.size(), pid };
                    query->answers.emplace_back();
                    sd_bus_slot* slot = nullptr;
                    if (sd_bus_call_async(
                            bus.connection(), &slot, call, OnWindowsReply, userdata, kQuickCallMicroseconds)
                        >= 0) {
                        ++query->open;
                        sd_bus_slot_set_destroy_callback(slot, OnWindowsCallGone);
                        sd_bus_slot_set_floating(slot, 1);
                        sd_bus_slot_unref(slot);
                    } else {
                        delete userdata;
                    }
                }
                sd_bus_message_unref(call);
                free(*n);
            }
            free(names);
            query->Ended();
            return true;
        }))
        return {};
    std::lock_guard lock(pending->mutex);
    return pending->windows;
}

int OnAskReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto* call = static_cast<AsyncCall*>(userdata);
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
    call->pending->Finish(true);
    return 0;
}

window::ProcessAnswer AskForeign(DWORD pid, DWORD milliseconds)
{
    const std::uint64_t limit = std::uint64_t { std::max<DWORD>(milliseconds, 1) } * 1000;
    auto pending = std::make_shared<Pending>();
    const bool asked = OnBusThread(limit, pending, [pid, limit, pending](Bus& bus, Pending&) {
        // Asked through our own interface, which the system bus's policy
        // (org.velka.conf) lets through; it refuses org.freedesktop.DBus.Peer
        // between connections. The bus thread answers it as it would a Ping.
        sd_bus_message* call = nullptr;
        int r = sd_bus_message_new_method_call(
            bus.connection(), &call, ProcessBusName(pid).c_str(), kProcessPath, kProcessInterface, "Windows");
        return CallAsync(bus, r, call, OnAskReply, pending, limit);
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
            if (hwnd == HWND_BROADCAST)
                return EmitBroadcast(message, wParam, lParam);
            return IsOtherProcessWindow(hwnd) ? PostToForeign(hwnd, message, wParam, lParam) : FALSE;
        };
        foreign.send = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) -> bool {
            if (hwnd == HWND_BROADCAST) {
                *result = 0;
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
        foreign.bring_to_top = [](HWND hwnd) -> BOOL { return CallForeign(hwnd, "BringToTop", nullptr); };
        foreign.ask = AskForeign;
        window::SetForeignWindows(std::move(foreign));
        window::SetTopLevelChangedCallback([] { TheBus().WindowsChanged(); });
        TheBus();
    }
};
Installer g_installer;

}

bool Refresh()
{
    auto pending = std::make_shared<Pending>();
    return OnBusThread(kQuickCallMicroseconds, pending, [](Bus& bus, Pending& p) {
        bus.SyncWindows();
        p.Finish(true);
        return true;
    });
}

void SetBroadcastObserver(BroadcastObserver observer)
{
    Bus& bus = TheBus();
    std::lock_guard lock(bus.observer_mutex);
    bus.broadcast_observer = std::move(observer);
}

void SetInboundObserver(std::function<void(std::string_view line)> observer)
{
    Bus& bus = TheBus();
    std::lock_guard lock(bus.observer_mutex);
    bus.inbound_observer = std::move(observer);
}

void SetSendTimeout(DWORD milliseconds) { t_send_timeout = milliseconds; }

namespace test {

void SetLoopHook(std::function<void()> hook) { TheBus().SetLoopHook(std::move(hook)); }
void RequestStop() { TheBus().RequestStop(); }
bool WaitStopped(std::chrono::milliseconds limit) { return TheBus().WaitEnded(limit); }
void SetExitWait(std::chrono::milliseconds limit) { g_exitWait = limit.count(); }
void SetCallerWait(std::chrono::milliseconds limit) { g_callerWait = limit.count(); }
void SetWakeHook(void (*hook)()) { g_wakeHook = hook; }

void Disconnect()
{
    Bus& bus = TheBus();
    auto pending = std::make_shared<Pending>();
    if (bus.Submit([&bus, pending] {
            bus.Reset();
            pending->Finish(true);
        }))
        pending->Wait(kQuickCallMicroseconds);
}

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
    DWORD before = t_send_timeout;
    t_send_timeout = timeout ? timeout : 1;
    t_send_answered = true;
    LRESULT value = SendMessageW(hwnd, message, wParam, lParam);
    t_send_timeout = before;
    if (result)
        *result = static_cast<DWORD_PTR>(value);
    if (IsForeignHandle(hwnd) && !t_send_answered) {
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    return TRUE;
}
