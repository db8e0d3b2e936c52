// Inside the bus: its thread with the jobs that callers hand it, the
// connection the thread owns, what peers send us on it and the titles we
// publish there. Only platform/bus includes this.
#pragma once

#include "platform/Types.h"
#include "platform/bus/Bus.h"
#include "platform/bus/BusProtocol.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace platform::bus::detail {

constexpr std::uint64_t kQuickCallMicroseconds = 5'000'000;

// Where a caller waits for the bus thread.
struct Pending {
    std::mutex mutex;
    std::condition_variable cv;
    bool done { false };
    bool ok { false };
    std::int64_t value { 0 };
    HWND hwnd { nullptr };
    std::vector<HWND> windows;

    void Finish(bool success);
    bool Wait(std::uint64_t microseconds);
    // The same, serving what is sent to the caller's windows meanwhile.
    bool WaitServing(std::uint64_t microseconds);
    Pending();
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    ~Pending();
    int done_fd { -1 };
};

// Threads that wait for sent messages on behalf of the bus thread. They are
// kept for the next send (a new thread per send costs more than the hop), and
// grow up to a bound when sends hang; beyond it sends queue.
class Workers {
public:
    void Run(std::function<void()> task);

private:
    static constexpr int kMaxWorkers = 16;
    void Loop();
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_tasks;
    int m_idle { 0 };
    int m_count { 0 };
};

// The bus names of our titled top-level windows, one per title (the topmost
// wins a shared title). A title that another process owns is asked for
// again now and then, until it is ours or its window is gone.
class Titles {
public:
    using Clock = std::chrono::steady_clock;

    // Owns the titles of the windows there are and lets go of the names of
    // windows that are gone or renamed.
    void Sync(sd_bus* bus);
    void Clear();
    bool Owns(const std::string& name) const { return m_owned.count(name) != 0; }
    // The window whose title owns `name`, or null.
    HWND WindowOf(const char* name) const;
    // Whether a title owned elsewhere is to be asked for again by `now`,
    // and that the titles were published then.
    bool Due(Clock::time_point now) const;
    void Asked(Clock::time_point now);
    // How long the bus thread may wait before it asks again (-1: no limit).
    int WaitMilliseconds(Clock::time_point now) const;

private:
    std::map<std::string, HWND> m_owned;
    std::map<std::string, bool> m_refused; // owned elsewhere
    Clock::time_point m_askAgain;
};

class Bus;
class Connection;

// What other processes send us: their broadcasts and their calls to our
// windows, served on the bus thread (a sent message by a worker).
class Inbound {
public:
    Inbound(Connection& connection, Bus& thread);
    Inbound(const Inbound&) = delete;
    Inbound& operator=(const Inbound&) = delete;

    static int OnBroadcast(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnCall(sd_bus_message* m, void* self, sd_bus_error* error);
    void ForgetRefusals() { m_refusalsTraced.clear(); }
    // Any thread.
    void SetBroadcastObserver(BroadcastObserver observer);
    void SetInboundObserver(std::function<void(std::string_view)> observer);

private:
    void Broadcast(sd_bus_message* m);
    int Serve(sd_bus_message* m);
    void Observe(std::string_view line);
    void TraceRefusal(const char* sender, const char* how, UINT message);
    HWND Resolve(const Decision& d, sd_bus_message* m);
    void SendFromWorker(sd_bus_message* m, HWND hwnd, UINT message, std::int64_t wParam, std::int64_t lParam,
        std::optional<std::string> copyData);

    Connection& m_connection;
    Bus& m_thread;
    std::set<std::pair<DWORD, UINT>> m_refusalsTraced; // (sender pid, message)
    Workers m_workers;
    std::mutex m_observerMutex;
    BroadcastObserver m_broadcastObserver;
    std::function<void(std::string_view)> m_inboundObserver;
};

// The bus thread's connection: made at the first use and again after the bus
// went away, with the pids learnt behind peers' names. On the bus thread.
class Connection {
public:
    explicit Connection(Bus& thread);
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool EnsureConnected();
    // As before the first use: not connected, nothing learnt or traced.
    void Reset();
    void Close();
    void ProcessAll();
    // The socket to wait on in `fd`, sd-bus's own time-out folded into
    // `timeout`; false when not connected.
    bool AddToPoll(pollfd& fd, int& timeout) const;
    // Publishes the titles again, connecting first when the process shows
    // windows: it wants to hear broadcasts.
    void PublishTitles();
    void SyncWindows() { m_titles.Sync(m_bus); }
    sd_bus* handle() const { return m_bus; }
    const std::string& unique() const { return m_unique; }
    Titles& titles() { return m_titles; }
    DWORD PidOf(const char* name);
    Inbound& inbound() { return m_inbound; }

private:
    void Drop(const char* why);
    static int OnNameOwner(sd_bus_message* m, void* self, sd_bus_error* error);

    sd_bus* m_bus { nullptr };
    std::string m_unique;
    bool m_outageTraced { false };
    Titles m_titles;
    std::map<std::string, DWORD> m_pids; // unique name to pid
    Inbound m_inbound;
};

// The bus thread: it runs the jobs callers hand it, serves the connection and
// publishes the titles, until it is asked to stop.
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
    // On the bus thread, but for its inbound observers.
    Connection& connection() { return m_connection; }

private:
    void Loop();
    // After the state that the loop looks at has changed.
    void Wake();
    void TakeWake();
    void RunJobs();

    Connection m_connection { *this };
    int m_wake { -1 };
    std::atomic<bool> m_windowsChanged { true };
    std::mutex m_mutex;
    std::deque<Job> m_jobs;
    bool m_stop { false };
    bool m_ended { false };
    std::condition_variable m_endedChanged;
    std::function<void()> m_loopHook;
    std::thread m_thread;
};

Bus& TheBus();

// Runs `work` on the bus thread once connected; false without a bus. The
// caller may have given up by then (the thread was held up): `work` owns
// what it uses, and `pending` is shared for that reason.
bool OnBusThread(std::uint64_t microseconds, const std::shared_ptr<Pending>& pending,
    std::function<bool(Connection&, Pending&)> work, bool serving = false);

// A method call to a peer's window that waits a quick call's time for the
// reply, on the bus thread.
bool Call(Connection& connection, const std::string& destination, const std::string& path, const char* member,
    const std::function<int(sd_bus_message*)>& append, const std::function<int(sd_bus_message*)>& read);

// The window system's FindWindow and EnumWindows for other processes' windows.
HWND FindForeign(const std::u16string* className, const std::u16string* title);
std::vector<HWND> ListForeign();

}
