// The screen in an 800x480 SDL window. SDL runs on a thread of its own: it
// waits for events, turns the left button into touches and closing into
// WM_CLOSE, and recomposes when the window system reports a change. Under a
// driver without a window system (offscreen, dummy) nothing comes from
// outside and SDL would look for events every millisecond: the thread then
// sleeps until one of ours is pushed.
//
// On X that thread is the only one that calls Xlib: SDL's own wait would have
// each pushing thread wake it through a connection of SDL's, and a thread
// that meets the X server gone there meets Xlib's exit too. So the thread
// waits on the X connection and our own pushes itself. A lost X display
// closes the program as a closed window does once the window has shown the
// program's main window; before that it is lost while opening, and the
// display service goes on headless. The owner never waits on the
// thread for long: a display that does not answer the open leaves the
// program headless, one that does not let the window close is left as a
// lost one is, and SDL counts as gone in this process either way.
#include "platform/Trace.h"
#include "platform/process/Process.h"
#include "platform/window/Display.h"
#include "platform/window/Output.h"
#include "platform/window/ScreenPresenter.h"
#include "platform/window/WindowHooks.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace platform::display {

namespace {

// Without a display SDL falls back to a driver that shows nothing: such a
// driver is no display unless SDL_VIDEODRIVER names it. Its name, else null.
const char* UnseenDriver()
{
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current)
        return nullptr;
    const std::string_view driver(current);
    if (driver != "offscreen" && driver != "dummy")
        return nullptr;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = asked ? asked : "";
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name.size() == driver.size() && SDL_strncasecmp(name.data(), current, name.size()) == 0)
            return nullptr;
        list = comma == std::string_view::npos ? std::string_view {} : list.substr(comma + 1);
    }
    return current;
}

// An open is bounded by its display's silence, not by its length: one far
// away (an open is about 100 round trips: 10.2 s at 50 ms each way) or a
// starved X server answers late but answers. A display that takes the
// connection and never answers would hold the program for good, so a
// silence runs headless: after kSilence when nothing explains it, after
// kSilenceLimit when something does (a busy machine: an X server that
// resets took over 8 s to accept a connection beside busy cores; its server
// stopped or working). Opens on Xvfb took under a second on busy cores under
// ASan (0.8 s) and TSan (0.5 s).
constexpr auto kSilence = std::chrono::seconds(8);
constexpr auto kSilenceLimit = std::chrono::seconds(45);
// An open still going after this, its display answering, is said to be slow.
constexpr auto kOpenSlow = std::chrono::seconds(8);
// One still going after this runs headless though its display answers: a
// display 1 s round trip away needs about 100 s. tools/run-setup.sh waits
// longer for the control socket, which the program opens after this.
constexpr auto kOpenLimit = std::chrono::seconds(120);
// How often the owner looks at the opening thread.
constexpr auto kOpenLook = std::chrono::milliseconds(200);
// A close not done within this leaves the thread behind, as a loss does: a
// stopped X server would hold the program's end for as long as it is stopped.
constexpr auto kCloseAnswer = std::chrono::seconds(2);
// The share of time some task waited for a CPU (/proc/pressure/cpu, over
// 10 s) from which the machine counts as busy; an idle one shows under 1 %.
constexpr double kBusyPressure = 10.0;

// What the SDL thread uses, held by that thread too: an owner that goes on
// without the thread (a display that stopped answering) frees none of it.
class SdlThread {
public:
    enum class State { Running, Ended, Parked, Left };
    explicit SdlThread(std::string display);
    ~SdlThread();
    SdlThread(const SdlThread&) = delete;
    SdlThread& operator=(const SdlThread&) = delete;

    void Run(std::promise<std::string> opened);
    // On the thread, from Xlib's I/O error: never returns.
    [[noreturn]] void Lost(const char* display);
    void ScreenChanged();
    void Push(Sint32 code);
    void PushEvent(SDL_Event& event);
    // False once the owner went on without the thread.
    bool WaitForEnd(std::chrono::milliseconds limit);
    // Marks the thread left behind unless it has ended or parked: true then.
    bool LetGo();
    State state();

    enum : Sint32 { kPresent = 1, kStop = 2 };
    const std::string display; // "the X display :0", for the traces
    const int number; // of a display of this machine's (LocalDisplayNumber)
    const int wake; // counts our pushes
    std::atomic<pid_t> tid { 0 }; // set before the thread touches X
    std::atomic<unsigned> frames { 0 };
    // A frame presented while the program's main window was visible.
    std::atomic<bool> shown { false };
    // Waiting for our pushes or the display's events, on nothing it asked.
    std::atomic<bool> idle { false };

private:
    // What the SDL thread is doing, which says what a lost display ends.
    enum class Phase { Opening, Showing, Ending };
    void Present();
    // The next event; false when SDL can give none.
    bool NextEvent(SDL_Event* event);
    // Ended, or parked for good when the owner went on without us.
    void Finish();
    // After each SDL call that may wait on the display: a thread left behind
    // calls SDL no more (the process counts SDL as gone) and waits for good.
    void ParkIfLeft();
    [[noreturn]] static void Park();

    SDL_Window* m_window { nullptr };
    Uint32 m_event { 0 };
    std::atomic<bool> m_dirty { false };
    ScreenPresenter m_presenter;
    SDL_Surface* m_target { nullptr }; // the window surface last drawn on
    std::array<SDL_Rect, window::detail::DamageList::kMaxAreas> m_rects {};
    // Set before the loop: the loop waits itself, on our pushes and on the X
    // connection when there is one.
    bool m_ownWait { false };
    Display* m_x11 { nullptr };
    Phase m_phase { Phase::Opening };
    std::promise<std::string>* m_opened { nullptr }; // while opening
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    State m_state { State::Running };
};

class SdlOutput final : public Output {
public:
    SdlOutput();
    ~SdlOutput() override;
    bool Open(std::string* error);
    void ScreenChanged() override { m_shared->ScreenChanged(); }
    unsigned FramesShown() const override { return m_shared->frames.load(); }
    bool Shown() const override { return m_shared->shown.load(); }
    void InjectButton(int x, int y, bool down) override;
    void InjectQuit() override;

private:
    // Waits for the thread's answer while the display answers, up to
    // kOpenLimit: why the owner goes on without it, else empty.
    std::string AwaitOpen(std::future<std::string>& result);
    // Until a frame has shown the program's main window, the display's
    // silence is the open's: it leaves the program headless.
    void WatchFirstFrames();
    // Joins the thread once it has ended, or lets it go once parked or not
    // ended within kCloseAnswer; false then.
    bool EndThread();

    std::shared_ptr<SdlThread> m_shared;
    std::thread m_thread;
    std::thread m_watch;
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    bool m_watchStop { false };
};

// The thread's own, for Xlib's I/O error.
thread_local SdlThread* t_thread = nullptr;
// SDL's X connections died: SDL cannot be ended or used again in this process.
std::atomic<bool> g_xLost { false };
// A thread left inside SDL on a display that did not answer: the same.
std::atomic<bool> g_sdlLeft { false };

// "the X display :0" for DISPLAY (or `name`), "the display" with none.
std::string DisplayName(const char* name = std::getenv("DISPLAY"))
{
    return name && *name ? std::string("the X display ") + name : std::string("the display");
}

// The number of DISPLAY where this machine's server takes it on a local
// socket (":N", "unix:N", with a screen or not); -1 otherwise.
int LocalDisplayNumber()
{
    const char* name = std::getenv("DISPLAY");
    std::string_view display(name ? name : "");
    if (display.starts_with("unix:"))
        display.remove_prefix(4);
    if (display.size() < 2 || display[0] != ':' || display[1] < '0' || display[1] > '9')
        return -1;
    return std::atoi(display.data() + 1);
}

template <class Duration>
long long Seconds(Duration duration)
{
    return std::chrono::ceil<std::chrono::seconds>(duration).count();
}

// Xlib's own handler exits, from whichever thread met the loss, with the
// program's other threads running under the static destructors. An I/O
// error handler must not return (Xlib exits then): the output's thread
// reports the loss and waits for good, and so does any other but the main
// thread, which ends the program.
extern "C" int OnXIoError(Display* display)
{
    g_xLost = true;
    if (SdlThread* output = t_thread)
        output->Lost(DisplayString(display));
    Trace("DISPLAY : lost the X display %s, on a thread of no output\r\n", DisplayString(display));
    if (getpid() == static_cast<pid_t>(syscall(SYS_gettid)))
        _exit(1);
    for (;;)
        pause();
}

// Xlib's own handler exits on a refused request too; it is no reason to end.
extern "C" int OnXError(Display* display, XErrorEvent* error)
{
    Trace("DISPLAY : X error %d of request %d.%d on %s\r\n", error->error_code, error->request_code, error->minor_code,
        DisplayString(display));
    return 0;
}

SdlThread::SdlThread(std::string name)
    : display(std::move(name))
    , number(LocalDisplayNumber())
    , wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

SdlThread::~SdlThread()
{
    if (wake >= 0)
        close(wake);
}

SdlOutput::SdlOutput()
    : m_shared(std::make_shared<SdlThread>(DisplayName()))
{
}

bool SdlOutput::Open(std::string* error)
{
    if (m_shared->wake < 0) {
        *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    if (g_xLost) {
        *error = "the X display was lost";
        return false;
    }
    if (g_sdlLeft) {
        *error = "SDL was left waiting on a display that gave no answer";
        return false;
    }
    std::promise<std::string> opened;
    auto result = opened.get_future();
    m_thread
        = std::thread([shared = m_shared, promise = std::move(opened)]() mutable { shared->Run(std::move(promise)); });
    // The thread answers before it ends or parks: one LetGo finds so has answered.
    std::string unanswered = AwaitOpen(result);
    if (!unanswered.empty() && m_shared->LetGo()) {
        g_sdlLeft = true;
        m_thread.detach();
        *error = std::move(unanswered);
        return false;
    }
    *error = result.get();
    if (!error->empty()) {
        EndThread();
        return false;
    }
    ScreenChanged(); // the first frame
    m_watch = std::thread([this] { WatchFirstFrames(); });
    return true;
}

// What says a thread (`tid`) was woken since the last look. Blocked in
// Xlib's poll on a silent display it is never woken, and each answer wakes
// it; a thread waiting for a CPU or the disk waits on the machine, not on
// the display. None when /proc does not say: each look is then a silent one.
struct ThreadLook {
    bool waitsOnTheMachine { false };
    unsigned long long switches { 0 };
};

std::optional<ThreadLook> LookAtThread(pid_t tid)
{
    if (tid == 0)
        return ThreadLook { true, 0 }; // not started yet: waiting for a CPU
    std::string text;
    if (!ReadSmallFile("/proc/self/task/" + std::to_string(tid) + "/status", &text))
        return std::nullopt;
    const auto field = [&](const char* name) -> const char* {
        const char* at = std::strstr(text.c_str(), name);
        return at ? at + std::strlen(name) : nullptr;
    };
    const char* state = field("\nState:\t");
    const char* voluntary = field("\nvoluntary_ctxt_switches:\t");
    const char* involuntary = field("\nnonvoluntary_ctxt_switches:\t");
    if (!state || !voluntary || !involuntary)
        return std::nullopt;
    return ThreadLook { *state == 'R' || *state == 'D',
        std::strtoull(voluntary, nullptr, 10) + std::strtoull(involuntary, nullptr, 10) };
}

// The machine's tasks waited for a CPU much of the last 10 s: the kernel's
// pressure figure, else a load above the CPUs online.
bool MachineBusy()
{
    std::string text;
    if (ReadSmallFile("/proc/pressure/cpu", &text)) {
        const char* some = std::strstr(text.c_str(), "some avg10=");
        return some && std::strtod(some + std::strlen("some avg10="), nullptr) >= kBusyPressure;
    }
    const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    return ReadSmallFile("/proc/loadavg", &text) && cpus > 0 && std::strtod(text.c_str(), nullptr) >= double(cpus);
}

// The inode of the socket that listens as X display `number` (its file or
// its abstract name), as /proc/net/unix lists it; 0 when none does.
unsigned long ListeningSocket(int number)
{
    char path[48];
    std::snprintf(path, sizeof path, "/tmp/.X11-unix/X%d", number);
    FILE* table = std::fopen("/proc/net/unix", "re");
    if (!table)
        return 0;
    constexpr unsigned long kListening = 0x10000;
    char line[512];
    unsigned long found = 0;
    while (!found && std::fgets(line, sizeof line, table)) {
        unsigned long flags = 0, inode = 0;
        char name[256] = {};
        int end = 0;
        if (std::sscanf(line, "%*s %*s %*s %lx %*s %*s %lu %255s%n", &flags, &inode, name, &end) != 3)
            continue;
        // The whole name: a socket's may hold blanks, and one of ours begun.
        const char* bare = name[0] == '@' ? name + 1 : name;
        if ((flags & kListening) && (line[end] == '\n' || line[end] == '\0') && std::strcmp(bare, path) == 0)
            found = inode;
    }
    std::fclose(table);
    return found;
}

// The process of the X server of display `number`, where this machine runs it: the
// one holding its listening socket, not ours (a test's relay). 0 when it
// cannot be seen (another machine's, or another user's).
pid_t LocalServer(int number)
{
    const unsigned long inode = ListeningSocket(number);
    if (inode == 0)
        return 0;
    char wanted[48];
    std::snprintf(wanted, sizeof wanted, "socket:[%lu]", inode);
    DIR* processes = opendir("/proc");
    if (!processes)
        return 0;
    pid_t server = 0;
    while (server == 0) {
        const dirent* process = readdir(processes);
        if (!process)
            break;
        const long pid = std::strtol(process->d_name, nullptr, 10);
        if (pid <= 1 || pid == getpid())
            continue;
        char folder[64];
        std::snprintf(folder, sizeof folder, "/proc/%ld/fd", pid);
        DIR* fds = opendir(folder);
        if (!fds)
            continue;
        while (const dirent* fd = readdir(fds)) {
            char link[352], target[64];
            std::snprintf(link, sizeof link, "%s/%s", folder, fd->d_name);
            const auto length = readlink(link, target, sizeof target - 1);
            if (length > 0 && std::string_view(target, static_cast<std::size_t>(length)) == wanted) {
                server = static_cast<pid_t>(pid);
                break;
            }
        }
        closedir(fds);
    }
    closedir(processes);
    return server;
}

// A look at that server: its state letter and CPU time in ticks.
struct ServerLook {
    char state { '?' };
    unsigned long long ticks { 0 };
};

std::optional<ServerLook> LookAtServer(pid_t pid)
{
    std::string stat;
    if (pid == 0 || !ReadSmallFile("/proc/" + std::to_string(pid) + "/stat", &stat))
        return std::nullopt;
    const auto state = ParseStatState(stat);
    const auto user = ParseStatNumber(stat, 14);
    const auto system = ParseStatNumber(stat, 15);
    if (!state || !user || !system)
        return std::nullopt;
    return ServerLook { *state, *user + *system };
}

// Tells a display that does not answer from one that is slow, or kept
// from answering: looks at the thread that waits on it, every kOpenLook.
class SilenceWatch {
public:
    explicit SilenceWatch(const SdlThread& thread)
        : m_display(thread.display)
        , m_number(thread.number)
    {
    }

    // One look at thread `tid` (`idle`: waiting on nothing of the display).
    // Why the display is given up, else empty.
    std::string Look(pid_t tid, bool idle)
    {
        const auto now = Clock::now();
        const auto look = LookAtThread(tid);
        m_heardNow = idle || (look && (look->waitsOnTheMachine || !m_last || look->switches != m_last->switches));
        m_last = look;
        if (m_heardNow) {
            m_heard = now;
            m_silentLooks = 0;
            m_excuse = Excuse::Nothing;
            m_serverTicks.reset();
            m_saidWaiting = false;
            return {};
        }
        ++m_silentLooks;
        // Sought once, as the first silence begins: it takes a walk through /proc.
        if (!m_soughtServer) {
            m_server = m_number < 0 ? 0 : LocalServer(m_number);
            m_soughtServer = true;
        }
        // Whatever explained the silence once explains all of it, the
        // weightiest said.
        m_excuse = std::max(m_excuse, Excused());
        // Silence is as many silent looks as its time holds too: an owner
        // that got no CPU for a while has not seen the display silent.
        const auto silence = now - m_heard;
        if (silence < kSilence || m_silentLooks < kSilence / kOpenLook)
            return {};
        if (m_excuse == Excuse::Nothing || silence >= kSilenceLimit) {
            const auto bound = m_excuse == Excuse::Nothing ? kSilence : kSilenceLimit;
            return m_display + " gave no answer within " + std::to_string(Seconds(bound)) + " s";
        }
        if (!m_saidWaiting) {
            Trace("DISPLAY : %s has not answered for %lld s, but %s: waiting for it up to %lld s\r\n",
                m_display.c_str(), Seconds(kSilence), Said(m_excuse), Seconds(kSilenceLimit));
            m_saidWaiting = true;
        }
        return {};
    }

    // The last look saw an answer.
    bool HeardNow() const { return m_heardNow; }

private:
    using Clock = std::chrono::steady_clock;
    enum class Excuse { Nothing, MachineBusy, ServerBusy, ServerStopped };

    static const char* Said(Excuse excuse)
    {
        switch (excuse) {
        case Excuse::ServerStopped:
            return "its server is stopped";
        case Excuse::ServerBusy:
            return "its server is busy";
        case Excuse::MachineBusy:
            return "the machine is busy";
        case Excuse::Nothing:
            break;
        }
        return "";
    }

    // What may keep the display from answering now. A server's work is its
    // CPU time since the silence began (one of several threads may work).
    Excuse Excused()
    {
        if (const auto server = LookAtServer(m_server)) {
            if (server->state == 'T' || server->state == 't')
                return Excuse::ServerStopped;
            if (!m_serverTicks)
                m_serverTicks = server->ticks;
            if (server->ticks != *m_serverTicks || server->state == 'R' || server->state == 'D')
                return Excuse::ServerBusy;
        }
        return MachineBusy() ? Excuse::MachineBusy : Excuse::Nothing;
    }

    const std::string m_display;
    const int m_number;
    pid_t m_server { 0 };
    bool m_soughtServer { false };
    Clock::time_point m_heard { Clock::now() };
    int m_silentLooks { 0 };
    bool m_heardNow { true };
    bool m_saidWaiting { false };
    Excuse m_excuse { Excuse::Nothing };
    std::optional<unsigned long long> m_serverTicks; // as the silence began
    std::optional<ThreadLook> m_last;
};

std::string SdlOutput::AwaitOpen(std::future<std::string>& result)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    SilenceWatch watch(*m_shared);
    bool saidSlow = false;
    const std::string& display = m_shared->display;
    while (result.wait_for(kOpenLook) != std::future_status::ready) {
        const auto now = Clock::now();
        if (std::string silent = watch.Look(m_shared->tid.load(), false); !silent.empty())
            return silent;
        if (now - start >= kOpenLimit)
            return display + " was still opening after " + std::to_string(Seconds(kOpenLimit)) + " s";
        // Slow, not silent: said on a look that saw an answer.
        if (!saidSlow && now - start >= kOpenSlow && watch.HeardNow()) {
            Trace(
                "DISPLAY : %s is slow to answer: still opening after %lld s\r\n", display.c_str(), Seconds(kOpenSlow));
            saidSlow = true;
        }
    }
    return {};
}

void SdlOutput::WatchFirstFrames()
{
    SilenceWatch watch(*m_shared);
    std::unique_lock lock(m_watchMutex);
    while (!m_watchStop && !m_shared->shown) {
        m_watchWake.wait_for(lock, kOpenLook);
        if (m_watchStop || m_shared->shown || m_shared->state() != SdlThread::State::Running)
            return;
        const std::string silent = watch.Look(m_shared->tid.load(), m_shared->idle.load());
        if (silent.empty())
            continue;
        // As a loss before the program's window was shown: headless, no close.
        if (m_shared->LetGo()) {
            g_sdlLeft = true;
            OutputLost(silent);
        }
        return;
    }
}

SdlOutput::~SdlOutput()
{
    if (m_watch.joinable()) {
        {
            std::lock_guard lock(m_watchMutex);
            m_watchStop = true;
        }
        m_watchWake.notify_all();
        m_watch.join();
    }
    if (!m_thread.joinable())
        return;
    if (m_shared->state() == SdlThread::State::Left) {
        m_thread.detach(); // given up in its first frames, and said so then
        return;
    }
    m_shared->Push(SdlThread::kStop);
    if (!EndThread())
        Trace("DISPLAY : lost %s: no answer within %lld s at the close\r\n", m_shared->display.c_str(),
            Seconds(kCloseAnswer));
}

bool SdlOutput::EndThread()
{
    const bool ended = m_shared->WaitForEnd(kCloseAnswer);
    if (ended && m_shared->state() == SdlThread::State::Ended) {
        m_thread.join();
        return true;
    }
    if (!ended)
        g_sdlLeft = true;
    m_thread.detach();
    return ended;
}

void SdlOutput::InjectButton(int x, int y, bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    m_shared->PushEvent(event);
}

void SdlOutput::InjectQuit()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    m_shared->PushEvent(event);
}

bool SdlThread::WaitForEnd(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_stateMutex);
    if (m_stateChanged.wait_for(lock, limit, [&] { return m_state != State::Running; }))
        return m_state != State::Left;
    m_state = State::Left;
    return false;
}

bool SdlThread::LetGo()
{
    std::lock_guard lock(m_stateMutex);
    if (m_state != State::Running)
        return false;
    m_state = State::Left;
    return true;
}

SdlThread::State SdlThread::state()
{
    std::lock_guard lock(m_stateMutex);
    return m_state;
}

void SdlThread::Finish()
{
    std::unique_lock lock(m_stateMutex);
    if (m_state == State::Left) {
        lock.unlock();
        Park();
    }
    m_state = State::Ended;
    m_stateChanged.notify_all();
}

void SdlThread::ParkIfLeft()
{
    std::unique_lock lock(m_stateMutex);
    if (m_state != State::Left)
        return;
    lock.unlock();
    Park();
}

void SdlThread::Park()
{
    for (;;)
        pause();
}

void SdlThread::Lost(const char* display)
{
    const std::string name = display;
    std::unique_lock lock(m_stateMutex);
    if (m_state == State::Left) {
        lock.unlock();
        Park(); // the owner went on without us, and said why
    }
    lock.unlock();
    if (m_phase == Phase::Opening) {
        // Before the state: an owner that sees the thread parked takes the answer.
        m_opened->set_value("lost the X display " + name); // in Run's frame, which never ends now
    } else if (m_phase == Phase::Showing && !shown) {
        OutputLost("lost the X display " + name); // the program never saw its window
    } else {
        Trace("DISPLAY : lost the X display %s\r\n", name.c_str());
        if (m_phase == Phase::Showing)
            RequestClose(); // as closing the window does
    }
    lock.lock();
    if (m_state != State::Left)
        m_state = State::Parked;
    m_stateChanged.notify_all();
    lock.unlock();
    Park();
}

void SdlThread::Push(Sint32 code)
{
    SDL_Event event {};
    event.type = m_event;
    event.user.code = code;
    PushEvent(event);
}

void SdlThread::PushEvent(SDL_Event& event)
{
    SDL_PushEvent(&event);
    [[maybe_unused]] auto written = eventfd_write(wake, 1);
}

bool SdlThread::NextEvent(SDL_Event* event)
{
    if (!m_ownWait) {
        idle = true; // SDL's own wait: no display of ours to watch
        const bool got = SDL_WaitEvent(event) == 1;
        idle = false;
        return got;
    }
    for (;;) {
        // Not SDL_PollEvent: it stops at a sentinel of its own and can say
        // "none" while an event pushed before the last wake-up still waits
        // behind it.
        SDL_PumpEvents();
        ParkIfLeft();
        const int got = SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (got < 0)
            return false;
        if (got > 0) {
            if (event->type == SDL_POLLSENTINEL)
                continue;
            return true;
        }
        // Our requests out, and what came in since the pump.
        const bool pending = m_x11 && XPending(m_x11) > 0;
        ParkIfLeft();
        if (pending)
            continue;
        // A push after the peek has written the counter since.
        pollfd fds[2] = { { wake, POLLIN, 0 }, { m_x11 ? ConnectionNumber(m_x11) : -1, POLLIN, 0 } };
        idle = true;
        const int polled = poll(fds, 2, -1);
        idle = false;
        if (polled < 0 && errno != EINTR)
            return false;
        eventfd_t pushes = 0;
        [[maybe_unused]] auto drained = eventfd_read(wake, &pushes);
    }
}

void SdlThread::ScreenChanged()
{
    if (!m_dirty.exchange(true))
        Push(kPresent); // one pending frame covers any number of changes
}

void SdlThread::Present()
{
    m_dirty = false;
    // Checked before the frame is composed: then the frame holds it.
    const HWND main = window::GetMainWindow();
    const bool mainVisible = main && IsWindowVisible(main);
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    ParkIfLeft();
    if (!target)
        return;
    // A window surface made anew holds none of our pixels.
    if (target != m_target) {
        m_target = target;
        m_presenter.InvalidateAll();
    }
    const auto areas = m_presenter.Present();
    const gfx::Surface& screen = m_presenter.Screen();
    const int bytes = target->format->BytesPerPixel;
    int count = 0;
    SDL_LockSurface(target);
    for (const RECT& a : areas) {
        const int width = a.right - a.left;
        const int height = a.bottom - a.top;
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, screen.Row(a.top) + a.left,
            screen.pitch * static_cast<int>(sizeof(gfx::Pixel)), target->format->format,
            static_cast<Uint8*>(target->pixels) + a.top * target->pitch + a.left * bytes, target->pitch);
        m_rects[count++] = SDL_Rect { a.left, a.top, width, height };
    }
    SDL_UnlockSurface(target);
    if (count > 0)
        SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), count);
    ParkIfLeft();
    if (mainVisible)
        shown = true;
    ++frames;
}

void SdlThread::Run(std::promise<std::string> opened)
{
    tid = static_cast<pid_t>(syscall(SYS_gettid)); // the owner looks at it while we open
    // Named for whoever looks at the process (a window's thread).
    pthread_setname_np(pthread_self(), "sdl-output");
    // Our own SIGTERM/SIGINT handling stays in charge.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A plain software window surface: an 800x480 copy per frame needs no GL
    // driver (and its threads).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    t_thread = this;
    m_opened = &opened;
    XSetIOErrorHandler(OnXIoError); // before SDL connects: SDL chains to what it finds
    XSetErrorHandler(OnXError);
    const auto fail = [&](std::string why) {
        m_phase = Phase::Ending;
        opened.set_value(std::move(why));
        ParkIfLeft();
        SDL_Quit(); // hints and half-made subsystems
        Finish();
    };
    const bool initialised = SDL_Init(SDL_INIT_VIDEO) == 0;
    ParkIfLeft();
    if (!initialised)
        return fail(SDL_GetError());
    if (const char* unseen = UnseenDriver()) {
        // SDL says nothing of why: a display named but gone, refused or unreachable.
        const bool named = display != DisplayName(nullptr);
        return fail((named ? display + " could not be opened" : std::string("no DISPLAY is set"))
            + "; SDL has only its " + unseen + " driver, which shows nothing");
    }
    m_event = SDL_RegisterEvents(1);
    m_window = SDL_CreateWindow("VELKA", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
    ParkIfLeft();
    if (!m_window || m_event == static_cast<Uint32>(-1))
        return fail(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    m_ownWait = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool known = SDL_GetWindowWMInfo(m_window, &info);
    ParkIfLeft();
    if (known && info.subsystem == SDL_SYSWM_X11) {
        m_x11 = info.info.x11.display;
        m_ownWait = true;
    }
    m_phase = Phase::Showing;
    opened.set_value({});
    SDL_Event event;
    bool pressed = false;
    while (NextEvent(&event)) {
        ParkIfLeft();
        if (event.type == m_event && event.user.code == kStop)
            break;
        if (event.type == m_event && event.user.code == kPresent) {
            Present();
        } else if (event.type == SDL_QUIT) {
            RequestClose();
        } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            pressed = true;
            Touch(POINT { event.button.x, event.button.y }, true);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && pressed) {
            pressed = false;
            Touch(POINT { event.button.x, event.button.y }, false);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            m_presenter.InvalidateAll();
            Present();
        }
        ParkIfLeft();
    }
    m_phase = Phase::Ending;
    SDL_DestroyWindow(m_window);
    ParkIfLeft();
    SDL_Quit();
    Finish();
}

}

std::unique_ptr<Output> CreateSdlOutput(std::string* error)
{
    auto output = std::make_unique<SdlOutput>();
    if (!output->Open(error))
        return nullptr;
    return output;
}

}
