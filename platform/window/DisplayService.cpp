// The display service: one thread that serves the control socket and turns
// signals into window messages, plus the live output when there is one.
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/window/ControlProtocol.h"
#include "platform/window/Display.h"
#include "platform/window/Output.h"
#include "platform/window/WindowHooks.h"
#include "platform/window/WindowState.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace platform::display {

namespace {

// Connections served at once; Accept answers a further one with "error busy" and closes it.
constexpr std::size_t kMaxClients = 8;
// One-byte codes that OnSignal puts into the pipe and OnSignalByte tells apart.
constexpr char kSnapshotSignal = 'S';
constexpr char kCloseSignal = 'T';

// Written by the signal handler, read by the service thread.
int g_signal_fds[2] = { -1, -1 };
// Set by the first SIGTERM or SIGINT and cleared when Start installs the handlers.
std::atomic<bool> g_close_requested { false };
// The thread that called Start. RequestClose reads it from other threads without the service lock,
// hence a global atomic beside m_ownerThread.
std::atomic<DWORD> g_owner_thread { 0 };
// A signal handler may use an atomic only if it is lock-free; a hidden lock could be held by the
// very code it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);

// A display lost before the program's window was shown, told by the
// output's thread to the service's: that thread never takes the service's
// lock, which Stop holds while it waits for threads.
struct LostDisplay {
    // Guards both fields below. `fd` is -1 while no service runs, and OutputLost then does
    // nothing.
    std::mutex mutex;
    int fd { -1 }; // the service's eventfd
    std::string why;
};
LostDisplay g_lost;

extern "C" void OnSignal(int signal)
{
    // The interrupted code may be about to look at errno, which write can change.
    int saved = errno;
    char byte = signal == SIGUSR1 ? kSnapshotSignal : kCloseSignal;
    // exchange returns the old value, so the first close request goes on to the pipe and a second
    // one exits, with 143 for SIGTERM (128 + 15). SIGUSR1 skips this test.
    if (byte == kCloseSignal && g_close_requested.exchange(true))
        _exit(128 + signal); // the second request does not wait for the program
    // write may be called in a signal handler. The pipe is non-blocking, so a full one loses the
    // byte instead of hanging the interrupted thread.
    [[maybe_unused]] auto written = write(g_signal_fds[1], &byte, 1);
    errno = saved;
}

using Clock = std::chrono::steady_clock;

// One connection and its pending touch. While `holding` is set, no further line of this client is
// run, so its answers come in the order of its commands.
struct Client {
    int fd { -1 };
    ControlLineReader reader;
    bool holding { false };
    Clock::time_point release_at {};
    POINT hold_point {};
    POINT press_client {}; // where the press landed; the window may move before the release
};

void Reply(int fd, const std::string& line)
{
    std::string out = line + "\n";
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE,
    // which by default ends the process.
    [[maybe_unused]] auto written = send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

std::string Hex(HWND hwnd)
{
    char text[32];
    // Gives lower-case digits with a 0x prefix: a handle of value 26 prints as 0x1a.
    std::snprintf(text, sizeof text, "%#zx", static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(hwnd)));
    return text;
}

// Owns the service's thread, its descriptors, the clients and the outputs. Run and the handlers it
// calls work on that thread, which has m_clients to itself until Stop has joined it. m_outputMutex
// covers the back-end and the output pointers, because the thread may swap them while other
// threads ask for them.
class Service {
public:
    Backend Start(const Options& options);
    void Stop();
    Backend backend() const
    {
        std::lock_guard lock(m_outputMutex);
        return m_backend;
    }

private:
    void Run();
    bool OpenSocket();
    void Accept();
    // False when the client is to be dropped.
    bool Read(Client& client);
    void Execute(Client& client, const ControlCommand& command);
    void FinishHold(Client& client);
    void OnSignalByte(char byte);
    // The display was lost before the program's window was shown: headless
    // from now on, as when the open fails.
    void OnLost();
    void StartHeadless();
    // The last line of the `list` answer.
    std::string ListState() const;

public:
    unsigned frames() const
    {
        std::lock_guard lock(m_outputMutex);
        return m_output ? m_output->FramesShown() : m_headless ? m_headless->FramesShown() : 0;
    }
    // The live output (the SDL window); null headless.
    std::shared_ptr<Output> output() const
    {
        // A shared copy, so the caller's output stays alive even if OnLost swaps it out once the
        // lock is released.
        std::lock_guard lock(m_outputMutex);
        return m_output;
    }

private:
    int Timeout() const;

    // -1 without a control socket; poll skips negative descriptors, so Run needs no special case.
    int m_listen { -1 };
    // Eventfd written by Stop to wake Run and end it.
    int m_stop { -1 };
    std::string m_path;
    std::vector<Client> m_clients;
    std::thread m_thread;
    // Eventfd that reports a lost display; g_lost.fd holds the same number for OutputLost to write
    // to.
    int m_lost { -1 };
    // The service's thread swaps the output when the display is lost.
    mutable std::mutex m_outputMutex;
    Backend m_backend { Backend::None };
    std::shared_ptr<Output> m_output; // shared with the screen-changed callback
    std::shared_ptr<Output> m_headless; // the same, headless
    std::shared_ptr<Output> m_lostOutput; // ended with the service: its thread is parked
    DWORD m_ownerThread { 0 };
    // True only when this Start made the pipe and installed the handlers, so Stop leaves the
    // signals alone otherwise.
    bool m_signals { false };
};

Backend Service::Start(const Options& options)
{
    std::string wanted = options.backend;
    if (wanted.empty()) {
        const char* variable = std::getenv("VELKA_DISPLAY");
        wanted = variable ? variable : "headless";
    }
    // Before the output: its thread may ask for a close, or tell of a loss,
    // as soon as the window is made.
    window::detail::CurrentQueue(); // a close request may come before the first GetMessage
    m_ownerThread = GetCurrentThreadId();
    g_owner_thread = m_ownerThread;
    // An eventfd keeps its count until it is read, so a loss reported before Run begins to poll is
    // still seen on its first pass.
    m_stop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_lost = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    {
        std::lock_guard lock(g_lost.mutex);
        g_lost.fd = m_lost;
        g_lost.why.clear();
    }
    // Headless unless the SDL output can be made. No lock is needed here, as the service's thread
    // does not run yet.
    m_backend = Backend::Headless;
    if (wanted == "sdl") {
        std::string error;
        m_output = CreateSdlOutput(&error);
        if (m_output) {
            m_backend = Backend::Sdl;
            // A painting thread may be inside the callback while Stop runs:
            // the output lives until the last call is done.
            window::SetScreenChangedCallback([output = m_output] { output->ScreenChanged(); });
        } else {
            Trace("DISPLAY : no SDL display (%s), running headless\r\n", error.c_str());
        }
    } else if (wanted != "headless") {
        Trace("DISPLAY : unknown VELKA_DISPLAY \"%s\", running headless\r\n", wanted.c_str());
    }
    if (!m_output)
        StartHeadless();
    // The pipe is made before the handlers are installed, so OnSignal has a descriptor to write to
    // from its first call.
    if (options.close_signals && pipe2(g_signal_fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        // A request left from an earlier run would make the first signal count as the second and
        // exit at once.
        g_close_requested = false;
        struct sigaction action { };
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // Lets many interrupted system calls in the program's threads resume by themselves. poll
        // is not among them, so Run deals with EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGUSR1, &action, nullptr);
        m_signals = true;
    }
    // A failure is traced and otherwise ignored: the display then runs without a control socket.
    if (options.control_socket)
        OpenSocket();
    // Comes last, so Run finds the pipe, the socket and both eventfds already set up.
    m_thread = std::thread([this] { Run(); });
    // Under the lock: the service's thread swaps to headless on a loss.
    return backend();
}

// Used by Start on the caller's thread and, after a loss, by OnLost on the service's thread; the
// lock is needed for the second case.
void Service::StartHeadless()
{
    auto headless = std::shared_ptr<Output>(CreateHeadlessOutput());
    {
        std::lock_guard lock(m_outputMutex);
        m_headless = headless;
        m_backend = Backend::Headless;
    }
    // Takes the place of a lost output's callback. The lambda holds its own reference, so the
    // output outlives a reset of m_headless while a call is still running.
    window::SetScreenChangedCallback([headless] { headless->ScreenChanged(); });
}

void Service::OnLost()
{
    eventfd_t count = 0;
    // Sets the count back to 0; otherwise poll would report the descriptor again at once, on each
    // pass.
    [[maybe_unused]] auto drained = eventfd_read(m_lost, &count);
    std::string why;
    {
        std::lock_guard lock(g_lost.mutex);
        why = g_lost.why;
    }
    {
        std::lock_guard lock(m_outputMutex);
        // Already headless, for instance after a second report of the same loss: nothing is left
        // to swap.
        if (!m_output)
            return;
        // The move leaves m_output null. Until StartHeadless sets m_headless, frames() finds
        // neither output and gives 0.
        m_lostOutput = std::move(m_output);
    }
    Trace("DISPLAY : no SDL display (%s), running headless\r\n", why.c_str());
    StartHeadless();
}

std::string Service::ListState() const
{
    std::lock_guard lock(m_outputMutex);
    if (m_backend != Backend::Sdl)
        return "ok headless";
    // m_output is tested as well as Shown(), since OnLost can leave it null.
    return m_output && m_output->Shown() ? "ok sdl" : "ok opening";
}

void Service::Stop()
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(m_stop, &one, sizeof one);
    // The thread uses the descriptors, clients and outputs released below, so it has to end before
    // any of them goes.
    if (m_thread.joinable())
        m_thread.join();
    {
        std::lock_guard lock(g_lost.mutex);
        // Done under the lock: an OutputLost already writing finishes first, and a later one sees
        // -1, so none writes to m_lost after it is closed below.
        g_lost.fd = -1;
    }
    // Stops new calls and drops the callback's reference before the members give up theirs.
    window::SetScreenChangedCallback({});
    m_output.reset();
    m_headless.reset();
    m_lostOutput.reset();
    for (auto& c : m_clients)
        close(c.fd);
    m_clients.clear();
    if (m_listen >= 0) {
        close(m_listen);
        // Closing the descriptor leaves the socket file behind, so it is removed by name.
        unlink(m_path.c_str());
        m_listen = -1;
    }
    if (m_signals) {
        // The handlers go before the pipe they write to. The signals get their default action, not
        // whatever was installed before Start.
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGUSR1, SIG_DFL);
        close(g_signal_fds[0]);
        close(g_signal_fds[1]);
        g_signal_fds[0] = g_signal_fds[1] = -1;
        m_signals = false;
    }
    close(m_stop);
    m_stop = -1;
    close(m_lost);
    m_lost = -1;
    m_backend = Backend::None;
}

bool Service::OpenSocket()
{
    std::string folder = SocketDirectory();
    // An existing folder is the normal case after the first run, so EEXIST is no failure; the
    // checks below decide whether it will do.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Trace("DISPLAY : cannot make %s: %s\r\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    // In a shared temp folder someone else may have made it first.
    struct stat info { };
    // lstat does not follow links, so a symbolic link to a folder fails S_ISDIR and is refused.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
        Trace("DISPLAY : %s is not a folder of ours, no control socket\r\n", folder.c_str());
        return false;
    }
    // mkdir leaves the mode of an existing folder as it was, so it is set again here.
    chmod(folder.c_str(), 0700);
    RemoveStaleSockets();
    m_path = SocketPath(static_cast<int>(GetCurrentProcessId()));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array and the copy below includes the final zero byte, so a path exactly
    // as long as the array is already too long.
    if (m_path.size() >= sizeof address.sun_path) {
        Trace("DISPLAY : socket path too long: %s\r\n", m_path.c_str());
        return false;
    }
    std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
    unlink(m_path.c_str()); // left by an earlier process of this id
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // bind does not replace an existing file, which is why the path is unlinked first.
    if (m_listen < 0 || bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listen, 4) != 0) {
        Trace("DISPLAY : cannot listen on %s: %s\r\n", m_path.c_str(), std::strerror(errno));
        if (m_listen >= 0)
            close(m_listen);
        // Back to -1, so that Run does not poll a closed descriptor and Stop neither closes nor
        // unlinks anything.
        m_listen = -1;
        return false;
    }
    chmod(m_path.c_str(), 0600);
    return true;
}

int Service::Timeout() const
{
    // -1 lets poll wait without limit when no client holds. Otherwise the earliest release counts:
    // 1200 ms and 300 ms left give 300.
    int timeout = -1;
    auto now = Clock::now();
    for (const auto& c : m_clients) {
        if (!c.holding)
            continue;
        // Rounded up: a poll that ends before the release would only come round again.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(c.release_at - now).count();
        // A release already due gives 0, so poll returns at once and Run finishes the hold.
        int ms = static_cast<int>(std::clamp<long long>(left, 0, kMaxHoldMs));
        timeout = timeout < 0 ? ms : std::min(timeout, ms);
    }
    return timeout;
}

// The loop of the service's thread. Each pass waits in one poll, then handles signals, a lost
// display, a new connection and the clients, in that order. It ends when Stop writes m_stop or
// when poll fails for a reason other than a signal.
void Service::Run()
{
    for (;;) {
        // The order is fixed, as the tests below use the indexes: 0 stop, 1 signals, 2 listening
        // socket, 3 lost display. Entries of -1 are skipped by poll.
        std::vector<pollfd> fds { { m_stop, POLLIN, 0 }, { g_signal_fds[0], POLLIN, 0 }, { m_listen, POLLIN, 0 },
            { m_lost, POLLIN, 0 } };
        const std::size_t first = fds.size(); // the clients'
        // A holding client is not watched for input; what it sends waits in the socket until its
        // release.
        for (const auto& c : m_clients)
            fds.push_back(pollfd { c.fd, static_cast<short>(c.holding ? 0 : POLLIN), 0 });
        int ready = poll(fds.data(), fds.size(), Timeout());
        // After EINTR the pass goes on with every `revents` still 0, so it does no more than
        // finish holds that are due.
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents)
            return;
        if (fds[1].revents & POLLIN) {
            char bytes[16];
            // Takes up to 16 bytes a pass; any left over make the next poll return at once. A
            // failed read gives -1 and the loop does not run.
            auto got = read(g_signal_fds[0], bytes, sizeof bytes);
            for (ssize_t i = 0; i < got; ++i)
                OnSignalByte(bytes[i]);
        }
        if (fds[3].revents & POLLIN)
            OnLost();
        if (fds[2].revents & POLLIN)
            Accept();
        auto now = Clock::now();
        // Clients are only noted here and erased after the loop, because erasing one would shift
        // the others away from their entries in `fds`.
        std::vector<int> dropped;
        for (std::size_t i = 0; i < m_clients.size(); ++i) {
            auto& c = m_clients[i];
            bool released = false;
            if (c.holding && now >= c.release_at) {
                FinishHold(c);
                released = true; // lines sent meanwhile are waiting
            }
            // A client accepted in this pass has no entry yet. With two older clients `fds` has 6
            // entries, and the new one at index 2 would need entry 6, so it gets 0 and waits for
            // the next poll.
            short revents = i + first < fds.size() ? fds[i + first].revents : 0;
            // `released` calls Read without any event: lines already in the client's reader are no
            // longer in the socket and would not wake poll.
            if (!c.holding && (revents || released) && !Read(c))
                dropped.push_back(c.fd);
        }
        for (int fd : dropped) {
            close(fd);
            std::erase_if(m_clients, [fd](const Client& c) { return c.fd == fd; });
        }
    }
}

void Service::Accept()
{
    // Takes one connection a pass; others stay queued and wake the next poll. SOCK_NONBLOCK is
    // required, since Read receives until the socket reports that it is empty.
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    if (m_clients.size() >= kMaxClients) {
        Reply(fd, "error busy");
        close(fd);
        return;
    }
    m_clients.push_back(Client { fd, {}, false, {}, {} });
}

// First empties the socket into the client's reader, then runs the complete lines. It stops at a
// touch that holds; the lines behind it stay in the reader until Run calls again after the
// release.
bool Service::Read(Client& client)
{
    char buffer[512];
    for (;;) {
        auto got = recv(client.fd, buffer, sizeof buffer, 0);
        if (got > 0) {
            client.reader.Feed(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0)
            return false; // peer closed
        if (errno == EINTR)
            continue;
        break; // EAGAIN: all read for now
    }
    std::string line;
    // A touch without a hold is finished inside Execute, so `holding` is false again and the loop
    // goes on.
    while (!client.holding) {
        auto result = client.reader.Next(&line);
        if (result == ControlLineReader::Result::TooLong) {
            Trace("DISPLAY : control line over %zu bytes, connection closed\r\n", kMaxControlLine);
            return false;
        }
        if (result == ControlLineReader::Result::NeedMore)
            break;
        ControlCommand command;
        std::string error;
        // A line that does not parse gets an error answer and the connection stays open, unlike
        // one that is too long.
        if (ParseControlLine(line, &command, &error))
            Execute(client, command);
        else
            Reply(client.fd, "error " + error);
    }
    return true;
}

// Runs one parsed command on the service's thread and sends its answer. For a touch that holds,
// only the press happens here; the answer comes from FinishHold after the release.
void Service::Execute(Client& client, const ControlCommand& command)
{
    using Kind = ControlCommand::Kind;
    POINT at { command.x, command.y };
    POINT client_point {};
    switch (command.kind) {
    case Kind::Touch:
    case Kind::Press: {
        HWND target = Touch(at, true, &client_point);
        if (!target) {
            Reply(client.fd, "error no window there");
            return;
        }
        if (command.kind == Kind::Press) {
            Reply(client.fd,
                "ok " + Hex(target) + " " + std::to_string(client_point.x) + " " + std::to_string(client_point.y));
            return;
        }
        // Set up even for a hold of 0, because FinishHold works from these fields.
        client.holding = true;
        client.hold_point = at;
        client.press_client = client_point;
        // Clock is steady, so a change of the system time neither shortens nor stretches a hold.
        client.release_at = Clock::now() + std::chrono::milliseconds(command.hold_ms);
        // Releases right away instead of waiting for another pass of Run.
        if (command.hold_ms == 0)
            FinishHold(client);
        return;
    }
    case Kind::Release: {
        HWND target = Touch(at, false, &client_point);
        Reply(client.fd, target ? "ok " + Hex(target) : "error nothing pressed");
        return;
    }
    case Kind::List:
        for (const auto& w : window::VisibleWindows()) {
            char line[128];
            std::snprintf(line, sizeof line, "window %s %d %d %d %d%s ", Hex(w.hwnd).c_str(),
                static_cast<int>(w.rect.left), static_cast<int>(w.rect.top),
                static_cast<int>(w.rect.right - w.rect.left), static_cast<int>(w.rect.bottom - w.rect.top),
                w.topmost ? " topmost" : "");
            // The title is appended as a string, so its length is not bound by the 128-byte
            // buffer. It comes last, so blanks in it do not shift the other fields.
            Reply(client.fd, line + Utf16ToUtf8(w.title));
        }
        // What shows the screen: the job scripts wait on a window, which
        // is up once it has shown the program's own.
        Reply(client.fd, ListState());
        return;
    case Kind::Snapshot: {
        std::string error;
        std::string path = Snapshot(command.file, &error);
        Reply(client.fd, path.empty() ? "error " + error : "ok " + path);
        return;
    }
    }
}

// Ends a touch: called by Execute for a hold of 0, else by Run once release_at has passed. The
// answer gives the point where the press landed, not that of the release.
void Service::FinishHold(Client& client)
{
    HWND target = Touch(client.hold_point, false);
    // Cleared whether or not a window took the release; otherwise Run would finish the same hold
    // over and over and the client's next lines would wait.
    client.holding = false;
    Reply(client.fd,
        target ? "ok " + Hex(target) + " " + std::to_string(client.press_client.x) + " "
                + std::to_string(client.press_client.y)
               : "error window gone");
}

// The part of signal handling that cannot be done in the handler: composing, writing files,
// locking and posting messages happen here, on the service's thread.
void Service::OnSignalByte(char byte)
{
    if (byte == kSnapshotSignal) {
        std::string error;
        Snapshot({}, &error);
        return;
    }
    RequestClose();
}

// Guards g_service and is held for the whole of Start and Stop. Code on the service's thread must
// not take it, since Stop waits for that thread while holding it.
std::mutex g_service_mutex;
Service* g_service = nullptr;

}

Backend Start(const Options& options)
{
    std::lock_guard lock(g_service_mutex);
    if (g_service)
        return g_service->backend();
    g_service = new Service;
    return g_service->Start(options);
}

void Stop()
{
    std::lock_guard lock(g_service_mutex);
    if (!g_service)
        return;
    g_service->Stop();
    // The thread works on this object through the captured `this`; Service::Stop has joined it by
    // now.
    delete g_service;
    g_service = nullptr;
}

void RequestClose()
{
    HWND main = window::GetMainWindow();
    // The window may be gone between the lookup and the post; a failed post then takes the quit
    // path below.
    if (main && PostMessageW(main, WM_CLOSE, 0, 0)) {
        Trace("DISPLAY : close requested\r\n");
        return;
    }
    // Not under the service lock: Stop holds it while this thread ends. A
    // quit state, not a message: whatever loop runs next sees it.
    Trace("DISPLAY : close requested, no main window: quitting\r\n");
    if (!window::QuitThread(g_owner_thread.load(), 0))
        Trace("DISPLAY : the thread that started the display has no queue: the close is lost\r\n");
}

// Only notes the reason and wakes Run; the change to headless happens in OnLost on the service's
// thread.
void OutputLost(const std::string& why)
{
    std::lock_guard lock(g_lost.mutex);
    if (g_lost.fd < 0)
        return; // the service has stopped
    // Stored before the wake-up, so OnLost finds the reason when it takes the lock.
    g_lost.why = why;
    [[maybe_unused]] auto written = eventfd_write(g_lost.fd, 1);
}

unsigned FramesShown()
{
    std::lock_guard lock(g_service_mutex);
    return g_service ? g_service->frames() : 0;
}

namespace test {
bool InjectButton(POINT screen, bool down)
{
    // Held during the call as well, so Stop cannot end the output halfway through. Headless,
    // output() is null and the answer is false.
    std::lock_guard lock(g_service_mutex);
    auto output = g_service ? g_service->output() : nullptr;
    if (output)
        output->InjectButton(screen.x, screen.y, down);
    return output != nullptr;
}

bool InjectQuit()
{
    std::lock_guard lock(g_service_mutex);
    auto output = g_service ? g_service->output() : nullptr;
    if (output)
        output->InjectQuit();
    return output != nullptr;
}

bool Shown()
{
    std::lock_guard lock(g_service_mutex);
    auto output = g_service ? g_service->output() : nullptr;
    return output && output->Shown();
}
}

Backend Active()
{
    std::lock_guard lock(g_service_mutex);
    return g_service ? g_service->backend() : Backend::None;
}

std::string SocketDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A variable that is set but empty counts as unset.
    if (runtime && *runtime)
        return (std::filesystem::path(runtime) / "velka").string();
    std::error_code ec;
    // The overload with an error code does not throw when there is no usable temp folder; /tmp is
    // taken then.
    auto temp = std::filesystem::temp_directory_path(ec);
    if (ec)
        temp = "/tmp";
    // The user id keeps the users of a shared temp folder apart: user 1000 gets velka-1000.
    return (temp / ("velka-" + std::to_string(getuid()))).string();
}

std::string SocketPath(int pid)
{
    return (std::filesystem::path(SocketDirectory()) / ("display-" + std::to_string(pid) + ".sock")).string();
}

// The reverse of SocketPath, going by the file name alone: "display-4321.sock" gives 4321 in
// whichever folder it lies.
int SocketPid(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    constexpr std::string_view kPrefix = "display-";
    constexpr std::string_view kSuffix = ".sock";
    // Demands at least one character between the two parts, which digits.front() below relies on:
    // "display-.sock" is refused.
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0
        || name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    // Nine digits at most fit an int, so stoi cannot throw. A leading zero is refused, as
    // SocketPath writes none.
    if (digits.size() > 9 || digits.front() == '0' || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(digits);
}

namespace {

// Signal 0 sends nothing and only checks for the process. A process of another user fails with
// EPERM, not ESRCH, and so counts as alive.
bool ProcessGone(int pid) { return kill(pid, 0) != 0 && errno == ESRCH; }

// Nothing listens on the socket file (a bound socket that is not listening
// yet refuses too, but its process is alive and never reaches this).
bool NobodyListens(const std::string& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Here and below, a test that cannot be made answers false, so RemoveStaleSockets keeps the
    // file.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    // Other errors do not prove that nobody listens: EAGAIN, for one, comes from a listener whose
    // queue is full.
    const bool refused = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        && (errno == ECONNREFUSED || errno == ENOENT);
    close(fd);
    return refused;
}

}

std::vector<std::string> LiveSockets()
{
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> found;
    std::error_code ec;
    // A missing folder sets `ec` and yields no entries, so the result is empty rather than an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(SocketDirectory(), ec)) {
        const int pid = SocketPid(entry.path().string());
        if (pid <= 0 || ProcessGone(pid))
            continue;
        found.emplace_back(entry.last_write_time(ec), entry.path().string());
    }
    // Compares the times only, larger first; sockets with equal times may come in either order.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> paths;
    for (auto& f : found)
        paths.push_back(std::move(f.second));
    return paths;
}

int RemoveStaleSockets()
{
    int removed = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(SocketDirectory(), ec)) {
        const std::string path = entry.path().string();
        const int pid = SocketPid(entry.path().string());
        struct stat info { };
        // Only our own socket files, never what a link points at.
        if (pid <= 0 || lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_uid != getuid())
            continue;
        // The process first: a live one's socket is never connected to.
        if (!ProcessGone(pid) || !NobodyListens(path))
            continue;
        // Counts only what this call removed; another process may have taken the file away first.
        if (unlink(path.c_str()) == 0) {
            ++removed;
            Trace("DISPLAY : removed the socket of ended process %d\r\n", pid);
        }
    }
    return removed;
}

int ControlAnswerLimitMs(const std::string& line)
{
    ControlCommand command;
    std::string ignored;
    // Uses the service's own parser, so both sides read the hold alike: "touch 720 32 --hold 3000"
    // gives 8000 ms. A line that does not parse gets the plain 5000.
    const bool holds = ParseControlLine(line, &command, &ignored) && command.kind == ControlCommand::Kind::Touch;
    return kControlAnswerMs + (holds ? command.hold_ms : 0);
}

bool SendControlCommand(const std::string& socketPath, const std::string& line, std::vector<std::string>* answer,
    std::string* error, bool* unanswered)
{
    if (unanswered)
        *unanswered = false;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) {
        *error = "socket path too long";
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // Each wait names its own bound: taking the command has 5 s, the answer
    // a touch's hold on top.
    const auto silentWithin
        = [](int ms) { return "did not answer within " + std::to_string((ms + 999) / 1000) + " s"; };
    const int limitMs = ControlAnswerLimitMs(line);
    // The common way out for failures from here on: stores the reason, tells a timeout from other
    // errors and closes the socket if there is one.
    auto fail = [&](int fd, std::string why, bool noAnswer) {
        *error = std::move(why);
        if (unanswered)
            *unanswered = noAnswer;
        if (fd >= 0)
            close(fd);
        return false;
    };
    // Left blocking, unlike the service's sockets, so that the send timeout below can bound
    // connect and send.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(fd, std::string("socket: ") + std::strerror(errno), false);
    // A program that stopped taking connections fills its listen queue, and a
    // connect then waits for room: this long at most (EAGAIN after it).
    const timeval bound { kControlAnswerMs / 1000, (kControlAnswerMs % 1000) * 1000 };
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Kept at once, because building the message or closing the socket may change errno.
        const int why = errno;
        if (why == EAGAIN || why == ETIMEDOUT)
            return fail(fd, silentWithin(kControlAnswerMs), true);
        return fail(fd, "connect " + socketPath + ": " + std::strerror(why), false);
    }
    std::string out = line + "\n";
    if (send(fd, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
        const int why = errno;
        if (why == EAGAIN)
            return fail(fd, silentWithin(kControlAnswerMs), true);
        return fail(fd, std::string("send: ") + std::strerror(why), false);
    }
    // One deadline for the whole answer, so a program that sends line after line cannot stretch
    // the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs);
    std::string pending;
    for (;;) {
        // Rounded up, so 0.4 ms left still polls for 1 ms; 0 or less skips poll and counts as a
        // timeout.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd { fd, POLLIN, 0 };
        const int ready = left > 0 ? poll(&pfd, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return fail(fd, silentWithin(limitMs), true);
        char buffer[512];
        auto got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            return fail(fd, "connection closed", false);
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t end;
        // One recv may bring several lines or part of one; an unfinished tail stays in `pending`
        // for the next.
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string reply = pending.substr(0, end);
            pending.erase(0, end + 1);
            answer->push_back(reply);
            // rfind with position 0 tests only the start of the line, so "window ..." lines are
            // collected and the wait goes on. An "error" answer returns false with its text in
            // `answer`, while *error is left as it was.
            if (reply.rfind("ok", 0) == 0 || reply.rfind("error", 0) == 0) {
                close(fd);
                return reply.rfind("ok", 0) == 0;
            }
        }
    }
}

}
