// The SDL output under SDL_VIDEODRIVER=offscreen (or dummy): frames follow the
// paints, the left button touches, quitting closes the main window, and
// without a usable display (SDL's offscreen driver unasked is none) the
// program runs headless. On a private X server: the server ended under the
// window closes the program as closing the window does; a display lost, silent
// or talking junk while the window is made, or lost or silent before it has
// shown the main window, leaves it headless, one far away, busy or stopped a
// while is waited for, and one that stops answering once the window is up
// lets it end all the same.
#include "platform/window/Display.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XRelay.h"
#include "tests/support/XServer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace velka::test;

// The video drivers SDL loads keep allocations of their own until exit (and
// are unloaded by then, so they cannot be suppressed by name).
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

namespace display = platform::display;
namespace window = platform::window;

constexpr RECT kFullScreen { 0, -48, 800, 480 };

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("SDL_VIDEODRIVER")) // CI may choose its own
            m_driver.emplace("SDL_VIDEODRIVER", driver);
        display::Options options;
        options.backend = "sdl";
        options.control_socket = false;
        options.close_signals = false;
        if (display::Start(options) != display::Backend::Sdl)
            GTEST_SKIP() << "no SDL video driver here";
    }
    void TearDown() override { display::Stop(); }
    const char* driver = "offscreen";
    std::optional<velka::test::ScopedEnv> m_driver;
    WindowRecorder recorder;
};

TEST_F(SdlDisplayTest, PaintsReachTheWindowAndButtonsTouch)
{
    HWND full = MakePlainWindow(u"full", kFullScreen, true);
    window::SetMainWindow(full);
    unsigned before = display::FramesShown();
    PumpUntilIdle(); // paints, which asks for a frame
    WaitUntil([&] { return display::FramesShown() > before; });

    ASSERT_TRUE(display::test::InjectButton(POINT { 720, 32 }, true));
    ASSERT_TRUE(display::test::InjectButton(POINT { 720, 32 }, false));
    ASSERT_TRUE(display::test::InjectQuit());
    std::vector<MSG> got;
    MSG msg;
    while (got.size() < 3 && GetMessageW(&msg, nullptr, 0, 0)) {
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP || msg.message == WM_CLOSE)
            got.push_back(msg);
        else
            DispatchMessageW(&msg);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 720);
    EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 80);
    EXPECT_EQ(got[1].message, WM_LBUTTONUP);
    EXPECT_EQ(got[2].message, WM_CLOSE);
    EXPECT_EQ(got[2].hwnd, full);
    DestroyWindow(full);
}

// The times the process's threads have gone to sleep so far.
long ProcessSleeps()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

// With nothing to show and nothing touched, the output's thread sleeps: it
// does not look for events every millisecond.
TEST_F(SdlDisplayTest, AnIdleOutputSleeps)
{
    HWND full = MakePlainWindow(u"full", kFullScreen, true);
    unsigned before = display::FramesShown();
    PumpUntilIdle();
    WaitUntil([&] { return display::FramesShown() > before; });
    Sleep(100); // the frame's last steps
    const long sleeps = ProcessSleeps();
    Sleep(300); // a millisecond's polling would wake 300 times meanwhile
    EXPECT_LE(ProcessSleeps() - sleeps, 10);
    DestroyWindow(full);
}

// A driver asked for that is not there; none asked for and no display, or
// one named that no server takes, where SDL falls back to its offscreen
// driver: the trace says which.
TEST(SdlFallback, WithoutADisplayItRunsHeadless)
{
    struct Case {
        const char* driver;
        const char* display;
        const char* traced;
    };
    for (const Case& c : { Case { "no-such-driver", nullptr, "running headless" },
             Case { nullptr, nullptr, "(no DISPLAY is set; SDL has only its offscreen driver" },
             Case { nullptr, ":987", "(the X display :987 could not be opened; SDL has only its offscreen driver" } }) {
        SCOPED_TRACE(c.traced);
        if (c.display && std::filesystem::exists(XRelay::SocketPath(987)))
            continue;
        const auto driver = c.driver ? ScopedEnv("SDL_VIDEODRIVER", c.driver) : ScopedEnv("SDL_VIDEODRIVER", nullptr);
        const auto x11 = c.display ? ScopedEnv("DISPLAY", c.display) : ScopedEnv("DISPLAY", nullptr);
        const ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
        TraceRecorder traces;
        display::Options options;
        options.backend = "sdl";
        options.control_socket = false;
        options.close_signals = false;
        EXPECT_EQ(display::Start(options), display::Backend::Headless);
        EXPECT_EQ(traces.count("running headless"), 1);
        EXPECT_EQ(traces.count(c.traced), 1);
        EXPECT_FALSE(display::test::InjectQuit());
        display::Stop();
    }
}

// A child's own bound, the case's budget: the parent of a death test waits
// for it without one. Out of time it ends its X server (stopped or not) and
// itself with status 6. Every end of a child ends its server, and its relay.
XServer* g_childServer = nullptr;
XRelay* g_childRelay = nullptr;
pid_t g_childRelayProcess = 0; // a relay of a process of its own
// The child's control socket folder (XDG_RUNTIME_DIR), gone with it.
std::filesystem::path g_childRuntime;

extern "C" void OnChildOutOfTime(int)
{
    constexpr char kSaid[] = "no end within the case's budget\n";
    [[maybe_unused]] auto written = write(2, kSaid, sizeof kSaid - 1);
    if (g_childServer && g_childServer->pid() > 0) {
        kill(g_childServer->pid(), SIGKILL);
        waitpid(g_childServer->pid(), nullptr, 0);
    }
    if (g_childRelay)
        g_childRelay->RemoveFiles();
    if (g_childRelayProcess > 0)
        kill(g_childRelayProcess, SIGKILL); // its files are a stale display's, taken over
    _exit(6);
}

void BoundChild(XServer& x)
{
    // As the programs do (IgnoreGoneReaders): a write to a server gone is
    // Xlib's I/O error, not SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    g_childServer = &x;
    std::signal(SIGALRM, OnChildOutOfTime);
    alarm(static_cast<unsigned>(std::chrono::ceil<std::chrono::seconds>(CaseBudgetLeft()).count()));
}

[[noreturn]] void ChildExit(int status)
{
    alarm(0);
    if (g_childServer)
        g_childServer->End();
    if (g_childRelay)
        g_childRelay->RemoveFiles();
    if (g_childRelayProcess > 0) {
        kill(g_childRelayProcess, SIGTERM);
        waitpid(g_childRelayProcess, nullptr, 0);
    }
    if (!g_childRuntime.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(g_childRuntime, ignored);
    }
    if (status == 0)
        std::exit(0);
    std::_Exit(status);
}

// The child's trace lines, on its error output as they come.
void TraceToStderr(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

// The child's display service on the X display `name` through SDL's X11
// driver; the child ends with status 4 unless it starts as `expected`. The
// child ends without returning, so its environment is not put back.
void StartOnX(const std::string& name, display::Options options, display::Backend expected)
{
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    options.backend = "sdl";
    if (display::Start(options) != expected)
        ChildExit(4);
}

// The same for a window of a program without a control socket or signals.
void StartWindowOnX(const std::string& name)
{
    display::Options options;
    options.control_socket = false;
    options.close_signals = false;
    StartOnX(name, options, display::Backend::Sdl);
}

// A program with its window on a private X server whose server ends under
// it: the output's thread meets the loss, the main window gets WM_CLOSE and
// the program ends from its main thread. Runs in a process of its own (the
// lost display stays lost there); its exit status says how far it came.
[[noreturn]] void EndWhenTheXServerGoes(bool repainting)
{
    platform::SetTraceCapture(TraceToStderr);
    XServer x;
    if (x.display() < 0)
        std::_Exit(3);
    BoundChild(x);
    StartWindowOnX(x.name());
    HWND main = MakePlainWindow(u"main", kFullScreen, true);
    window::SetMainWindow(main);
    PumpUntilIdle();
    WaitUntil([] { return display::test::Shown(); });
    enum : UINT_PTR { kRepaint = 1, kLimit = 2 };
    if (repainting)
        SetTimer(main, kRepaint, 1, nullptr); // a frame pushed each millisecond
    SetTimer(main, kLimit, 100, nullptr);
    x.End();
    const auto deadline = CaseDeadline(CaseBudgetLeft());
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) && !(msg.message == WM_CLOSE && msg.hwnd == main)) {
        if (msg.message == WM_TIMER && msg.wParam == kRepaint)
            InvalidateRect(main, nullptr, FALSE);
        else if (msg.message == WM_TIMER && std::chrono::steady_clock::now() > deadline)
            ChildExit(5); // no close came
        else
            DispatchMessageW(&msg);
    }
    DestroyWindow(main);
    display::Stop();
    ChildExit(0);
}

struct LossCase {
    const char* name;
    bool repainting;
};

class SdlDisplayLossTest : public ::testing::TestWithParam<LossCase> { };

TEST_P(SdlDisplayLossTest, TheXServerGoneClosesTheProgram)
{
    if (!XServer::Installed())
        GTEST_SKIP() << "no Xvfb (tools/setup-deps.sh installs it)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Rounds: where the loss is met (the wait, a frame) varies.
    for (int round = 0; round < 3 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        EXPECT_EXIT(EndWhenTheXServerGoes(GetParam().repainting), ::testing::ExitedWithCode(0),
            "DISPLAY : lost the X display :[0-9]+.*DISPLAY : close requested");
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, SdlDisplayLossTest,
    ::testing::Values(LossCase { "Idle", false }, LossCase { "Repainting", true }), ParamName());

// A display that fails while the window is made (the connection cut inside
// the open, a socket that never answers or answers junk, a display silent
// after its set-up's answer), or is cut or silent once SDL's window is made
// and before it has shown the main window (with no frame yet, or a frame of
// no main window): the program runs headless and says so, naming the
// display, with no close asked. One far away (50 ms each way) is waited
// for: its window opens, said to be slow; so is one whose server works for
// 12 s before it takes the connection (a reset on a busy machine), or is
// stopped for 12 s from before the open. One that fails once the window is
// up (cut, or its server stopped): the program still ends, from a close of
// its own or from SIGTERM, the stopped server's thread left behind; it calls
// SDL no more once the server goes on, and a later open in the process runs
// headless.
enum class Fault {
    CutOpening,
    Silent,
    Junk,
    SilentAfterSetUp,
    Far,
    BusyServer,
    StoppedServer,
    CutOpened,
    CutAfterAFrame,
    SilentFrame,
    CutShown,
    StoppedClose,
    StoppedTerm
};

// Longer than the silence a display is given when nothing explains it.
constexpr auto kKeptFromAnswering = std::chrono::seconds(12);

// A relay to the server `server` in a process of its own (its lock names
// that process, as a server's does), working `busyFirst` before it takes a
// connection; its display number, or -1. It ends with SIGTERM, or with us.
int StartRelayProcess(int server, std::chrono::milliseconds busyFirst)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &term, nullptr); // the relay's thread too
        int number = -1;
        {
            XRelay relay(XRelay::Mode::Relay, server, SIZE_MAX, {}, busyFirst);
            number = relay.display();
            [[maybe_unused]] auto written = write(fds[1], &number, sizeof number);
            int signal = 0;
            sigwait(&term, &signal);
        }
        _exit(number >= 0 ? 0 : 3);
    }
    close(fds[1]);
    int number = -1;
    if (pid < 0 || read(fds[0], &number, sizeof number) != sizeof number)
        number = -1;
    close(fds[0]);
    g_childRelayProcess = pid;
    return number;
}

struct FaultCase {
    const char* name;
    Fault fault;
    std::size_t cutAfter; // bytes from the server, CutOpening
    const char* traced;
};

// The last line of the program's answer to "list".
std::string ListAnswer()
{
    std::vector<std::string> answer;
    std::string error;
    display::SendControlCommand(display::SocketPath(static_cast<int>(getpid())), "list", &answer, &error);
    return answer.empty() ? error : answer.back();
}

// The output's thread sits in pause(), where a thread left behind waits.
bool SdlThreadParked()
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        if (ReadFileBytes(task.path() / "comm") != "sdl-output\n")
            continue;
        long call = -1;
        std::sscanf(ReadFileBytes(task.path() / "syscall").c_str(), "%ld", &call);
#ifdef SYS_pause
        return call == SYS_pause;
#else
        return call == SYS_ppoll; // pause() where there is no such call
#endif
    }
    return false;
}

// Whether a window other than the root is on the X display `name`, asked on
// a connection of its own. Xlib is the output's, so its calls are looked up.
bool ServerHoldsAWindow(const std::string& name)
{
    using Open = void* (*)(const char*);
    using Root = unsigned long (*)(void*);
    using Query = int (*)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**, unsigned*);
    using Free = int (*)(void*);
    using Close = int (*)(void*);
    const auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    const auto root = reinterpret_cast<Root>(dlsym(RTLD_DEFAULT, "XDefaultRootWindow"));
    const auto query = reinterpret_cast<Query>(dlsym(RTLD_DEFAULT, "XQueryTree"));
    const auto free = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "XFree"));
    const auto close = reinterpret_cast<Close>(dlsym(RTLD_DEFAULT, "XCloseDisplay"));
    void* connection = open && root && query && free && close ? open(name.c_str()) : nullptr;
    if (!connection)
        return false;
    unsigned long rootOut = 0, parent = 0;
    unsigned long* children = nullptr;
    unsigned count = 0;
    const bool asked = query(connection, root(connection), &rootOut, &parent, &children, &count) != 0;
    if (children)
        free(children);
    close(connection);
    return asked && count > 0;
}

[[noreturn]] void RunOnAFaultyDisplay(const FaultCase& c)
{
    platform::SetTraceCapture(TraceToStderr);
    XServer x;
    if (x.display() < 0)
        std::_Exit(3);
    BoundChild(x);
    std::optional<XRelay> relay;
    std::string name = x.name();
    const bool cutOpened
        = c.fault == Fault::CutOpened || c.fault == Fault::CutAfterAFrame || c.fault == Fault::SilentFrame;
    if (c.fault == Fault::CutOpening || c.fault == Fault::CutShown || cutOpened)
        relay.emplace(XRelay::Mode::Relay, x.display(), c.cutAfter);
    else if (c.fault == Fault::Silent || c.fault == Fault::Junk)
        relay.emplace(c.fault == Fault::Silent ? XRelay::Mode::Silent : XRelay::Mode::Junk, x.display());
    else if (c.fault == Fault::SilentAfterSetUp)
        relay.emplace(XRelay::Mode::SetUpOnly, x.display());
    else if (c.fault == Fault::Far)
        relay.emplace(XRelay::Mode::Relay, x.display(), SIZE_MAX, std::chrono::milliseconds(50));
    if (relay)
        g_childRelay = &*relay;
    if (relay && relay->display() < 0)
        ChildExit(3);
    if (relay)
        name = relay->name();
    if (c.fault == Fault::SilentFrame)
        relay->SilentAtTheFirstFrame();
    if (c.fault == Fault::BusyServer) {
        const int number = StartRelayProcess(x.display(), kKeptFromAnswering);
        if (number < 0)
            ChildExit(3);
        name = ":" + std::to_string(number);
    }
    if (c.fault == Fault::StoppedServer) {
        x.Stop();
        std::thread([&x] {
            std::this_thread::sleep_for(kKeptFromAnswering);
            x.Continue();
        }).detach();
    }
    // Its control socket in a folder of its own, not the shared temp folder's.
    g_childRuntime = std::filesystem::temp_directory_path() / ("vf-" + std::to_string(getpid()));
    std::filesystem::create_directories(g_childRuntime);
    setenv("XDG_RUNTIME_DIR", g_childRuntime.c_str(), 1);
    display::Options options;
    options.close_signals = c.fault == Fault::StoppedTerm;
    const bool opening = c.fault == Fault::CutOpening || c.fault == Fault::Silent || c.fault == Fault::Junk
        || c.fault == Fault::SilentAfterSetUp;
    StartOnX(name, options, opening ? display::Backend::Headless : display::Backend::Sdl);
    // A wrong answer is the status at the end, which comes all the same.
    const std::string listed = ListAnswer();
    std::fprintf(stderr, "list: %s\n", listed.c_str());
    int status = listed == (opening ? "ok headless" : "ok opening") ? 0 : 5;
    if (opening) {
        display::Stop();
        ChildExit(status);
    }
    if (cutOpened) {
        if (c.fault == Fault::CutAfterAFrame && !WaitUntil([] { return display::FramesShown() > 0; }, CaseBudgetLeft()))
            ChildExit(7);
        if (c.fault != Fault::SilentFrame)
            relay->CutNow();
        if (!WaitUntil([] { return ListAnswer() == "ok headless"; }, CaseBudgetLeft()))
            ChildExit(7);
    }
    HWND main = MakePlainWindow(u"main", kFullScreen, true);
    window::SetMainWindow(main);
    PumpUntilIdle();
    if (cutOpened) {
        // Headless from here on, and nothing asked the program to end.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT || msg.message == WM_CLOSE)
                status = 8;
            DispatchMessageW(&msg);
        }
        std::string error;
        if (display::Snapshot((g_childRuntime / "opened.png").string(), &error).empty())
            status = 9;
        DestroyWindow(main);
        display::Stop();
        ChildExit(status);
    }
    if (!WaitUntil([] { return display::test::Shown(); }, CaseBudgetLeft()))
        ChildExit(7);
    const std::string shown = ListAnswer();
    std::fprintf(stderr, "list: %s\n", shown.c_str());
    if (shown != "ok sdl")
        status = 5;
    if (c.fault == Fault::CutShown) {
        relay->CutNow();
    } else if (c.fault == Fault::Far || c.fault == Fault::BusyServer || c.fault == Fault::StoppedServer) {
        PostMessageW(main, WM_CLOSE, 0, 0);
    } else {
        x.Stop();
        InvalidateRect(main, nullptr, FALSE); // a frame the server does not take
        if (c.fault == Fault::StoppedClose)
            PostMessageW(main, WM_CLOSE, 0, 0);
        else
            kill(getpid(), SIGTERM);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) && !(msg.message == WM_CLOSE && msg.hwnd == main))
        DispatchMessageW(&msg);
    DestroyWindow(main);
    display::Stop();
    if (c.fault == Fault::StoppedClose || c.fault == Fault::StoppedTerm) {
        // SDL is still the left thread's: a later open does not touch it.
        StartOnX(x.name(), options, display::Backend::Headless);
        display::Stop();
        x.Continue();
        if (!WaitUntil([] { return SdlThreadParked(); }, CaseBudgetLeft()))
            ChildExit(8);
        // One that went on would have closed its window and connection.
        if (!ServerHoldsAWindow(x.name()))
            ChildExit(9);
    }
    x.End(); // the thread left behind meets the loss, and stays parked
    ChildExit(status);
}

class SdlFaultyDisplayTest : public ::testing::TestWithParam<FaultCase> { };

TEST_P(SdlFaultyDisplayTest, TheProgramRunsHeadlessOrEnds)
{
    if (!XServer::Installed())
        GTEST_SKIP() << "no Xvfb (tools/setup-deps.sh installs it)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunOnAFaultyDisplay(GetParam()), ::testing::ExitedWithCode(0), GetParam().traced);
}

constexpr const char* kLostWhileOpening = "DISPLAY : no SDL display \\(lost the X display :[0-9]+\\), running headless";
constexpr const char* kSilentWhileOpening
    = "DISPLAY : no SDL display \\(the X display :[0-9]+ gave no answer within [0-9]+ s\\), running headless";
// On busy cores the opening thread may wait for a CPU more than on the
// display: the open is then slow, not silent.
constexpr const char* kWaitedForBusy = "DISPLAY : the X display :[0-9]+ (has not answered for 8 s, but its server is "
                                       "busy: waiting for it up to [0-9]+ s|is slow to answer).*list: ok sdl";
constexpr const char* kWaitedForStopped = "DISPLAY : the X display :[0-9]+ (has not answered for 8 s, but its server "
                                          "is stopped: waiting for it up to [0-9]+ s|is slow to answer).*list: ok sdl";
constexpr const char* kLeftAtTheClose = "DISPLAY : lost the X display :[0-9]+: no answer within [0-9]+ s at the close.*"
                                        "DISPLAY : no SDL display \\(SDL was left waiting on a display that gave no "
                                        "answer\\), running headless";

INSTANTIATE_TEST_SUITE_P(Windows, SdlFaultyDisplayTest,
    ::testing::Values(FaultCase { "CutAfter12000", Fault::CutOpening, 12000, kLostWhileOpening },
        FaultCase { "CutAfter19000", Fault::CutOpening, 19000, kLostWhileOpening },
        FaultCase { "CutAfter23200", Fault::CutOpening, 23200, kLostWhileOpening },
        FaultCase { "CutOnceOpened", Fault::CutOpened, SIZE_MAX, kLostWhileOpening },
        FaultCase { "CutAfterAFrameOfNoMainWindow", Fault::CutAfterAFrame, SIZE_MAX, kLostWhileOpening },
        FaultCase { "SilentFromTheFirstFrame", Fault::SilentFrame, SIZE_MAX, kSilentWhileOpening },
        FaultCase { "CutOnceShown", Fault::CutShown, SIZE_MAX,
            "DISPLAY : lost the X display :[0-9]+.*DISPLAY : close requested" },
        FaultCase { "NeverAnswers", Fault::Silent, 0, kSilentWhileOpening },
        FaultCase { "AnswersJunk", Fault::Junk, 0, kSilentWhileOpening },
        FaultCase { "SilentAfterItsSetUp", Fault::SilentAfterSetUp, 0, kSilentWhileOpening },
        FaultCase { "FiftyMsAway", Fault::Far, 0,
            "DISPLAY : the X display :[0-9]+ is slow to answer: still opening after 8 s.*list: ok sdl" },
        FaultCase { "ServerBusyBeforeItAccepts", Fault::BusyServer, 0, kWaitedForBusy },
        FaultCase { "ServerStoppedAWhile", Fault::StoppedServer, 0, kWaitedForStopped },
        FaultCase { "StoppedAtTheClose", Fault::StoppedClose, 0, kLeftAtTheClose },
        FaultCase { "StoppedAtSigterm", Fault::StoppedTerm, 0, kLeftAtTheClose }),
    ParamName());

// Xlib's loss met on a thread of no output (the I/O error handler is the
// process's): that thread waits for good, traced, where Xlib would exit.
// Xlib is the output's, so its calls are looked up, not included.
[[noreturn]] void MeetTheLossOnAnotherThread()
{
    static std::atomic<bool> traced { false };
    platform::SetTraceCapture([](std::string_view line) {
        TraceToStderr(line);
        if (line.find("on a thread of no output") != std::string_view::npos)
            traced = true;
    });
    XServer x;
    if (x.display() < 0)
        std::_Exit(3);
    BoundChild(x);
    StartWindowOnX(x.name()); // sets the handler
    using Open = void* (*)(const char*);
    using Sync = int (*)(void*, int);
    const auto open = reinterpret_cast<Open>(dlsym(RTLD_DEFAULT, "XOpenDisplay"));
    const auto sync = reinterpret_cast<Sync>(dlsym(RTLD_DEFAULT, "XSync"));
    void* connection = open && sync ? open(x.name().c_str()) : nullptr;
    if (!connection)
        ChildExit(5);
    x.End();
    std::thread([=] { sync(connection, 0); }).detach();
    if (!WaitUntil([] { return traced.load(); }, CaseBudgetLeft()))
        ChildExit(7);
    display::Stop();
    ChildExit(0);
}

TEST(SdlDisplayLoss, AThreadOfNoOutputWaitsForGood)
{
    if (!XServer::Installed())
        GTEST_SKIP() << "no Xvfb (tools/setup-deps.sh installs it)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MeetTheLossOnAnotherThread(), ::testing::ExitedWithCode(0),
        "DISPLAY : lost the X display :[0-9]+, on a thread of no output");
}

}
