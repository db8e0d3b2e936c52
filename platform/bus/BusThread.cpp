#include "platform/bus/BusInternal.h"
#include "platform/bus/BusTesting.h"

#include "platform/bus/WindowSeam.h"

#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

namespace platform::bus {

namespace detail {

namespace {

// The bus thread waits on a peer a quick call's time at most: an exit waits
// that long and a second more for it, then leaves it running.
constexpr auto kExitWait = std::chrono::microseconds(kQuickCallMicroseconds) + std::chrono::seconds(1);

std::atomic<std::chrono::milliseconds::rep> g_exitWait {
    std::chrono::duration_cast<std::chrono::milliseconds>(kExitWait).count()
};

// Tests hold a waking thread up after its wake-up.
std::atomic<void (*)()> g_wakeHook { nullptr };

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

}

Bus& TheBus()
{
    static Bus* bus = new Bus;
    static StopAtExit stop { bus };
    return *bus;
}

Bus::Bus()
{
    // The stop at exit is made with the bus, most often before the other
    // static objects, so it runs after they were destroyed: what the thread
    // uses until then (the window system's state and hooks, the trace sink)
    // is never destroyed.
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

void Bus::Loop()
{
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
        m_connection.ProcessAll();
        auto now = Titles::Clock::now();
        Titles& titles = m_connection.titles();
        if (m_windowsChanged.exchange(false) || titles.Due(now)) {
            m_connection.PublishTitles();
            titles.Asked(now);
        }
        pollfd fds[2] = { { m_wake, POLLIN, 0 }, { -1, 0, 0 } };
        // Only a refused title is asked for again; otherwise the socket and
        // the wake event are all there is to wait for.
        int timeout = titles.WaitMilliseconds(now);
        const nfds_t count = m_connection.AddToPoll(fds[1], timeout) ? 2 : 1;
        while (poll(fds, count, timeout) < 0 && errno == EINTR) { }
    }
    m_connection.Close();
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
    }
    m_endedChanged.notify_all();
}

}

namespace test {

void SetLoopHook(std::function<void()> hook) { detail::TheBus().SetLoopHook(std::move(hook)); }
void RequestStop() { detail::TheBus().RequestStop(); }
bool WaitStopped(std::chrono::milliseconds limit) { return detail::TheBus().WaitEnded(limit); }
void SetExitWait(std::chrono::milliseconds limit) { detail::g_exitWait = limit.count(); }
void SetWakeHook(void (*hook)()) { detail::g_wakeHook = hook; }

}

}
