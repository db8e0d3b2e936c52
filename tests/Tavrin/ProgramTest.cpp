// build/bin/Tavrin as a program: its files, its registry tree, its end on
// WM_CLOSE and SIGTERM, and the single-instance hand-over, each on a private
// message bus with folders of its own.
#include "platform/Sync.h"
#include "platform/bus/Bus.h"
#include "platform/bus/BusProtocol.h"
#include "platform/process/Process.h"
#include "platform/window/Window.h"
#include "tests/Tavrin/TavrinTestSupport.h"
#include "tests/platform/services/BusFixture.h"
#include "tests/support/Golden.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/Signature.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include <unistd.h>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

const std::string kBin = std::string(VELKA_BINARY_DIR) + "/bin";

// Every step starts a process: among many tests on a loaded machine a case of
// 10 to 20 s took over 120 s. Its waits share half of its TIMEOUT of 600 s
// (CMakeLists.txt), so that only a stuck case runs out.
[[maybe_unused]] const bool kBudgetSet = (velka::test::SetCaseBudget(300s), true);

// Until `condition` holds, or the case's budget is spent: a state a busy
// machine is slow to bring is waited for, not a time of the wait's own.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = velka::test::CaseBudgetLeft())
{
    for (const auto deadline = velka::test::CaseDeadline(limit); std::chrono::steady_clock::now() < deadline;) {
        if (condition())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// A copy of the program and its bitmaps, a private bus and private state.
class TavrinProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v dbus-daemon > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "no dbus-daemon";
        std::filesystem::create_directories(dir.path() / "bin" / "res");
        std::filesystem::create_directories(dir.path() / "xdg");
        std::filesystem::copy(kBin + "/Tavrin", dir.path() / "bin" / "Tavrin");
        // The program reads the signature artwork (VELKA_ART=signature, or no drawn set).
        std::filesystem::copy(kBin + "/res/Tavrin-signature", dir.path() / "bin" / "res" / "Tavrin-signature");
        // Not --fork: a daemon makes a session of its own, which the kernel
        // schedules as a group of its own, and on busy cores every round trip
        // through it could wait long (a two-minute test time-out once).
        const std::string command
            = "dbus-daemon --session --nofork --print-address=1 --print-pid=1 --address=unix:path=" + dir.file("bus")
            + " &";
        std::FILE* daemon = popen(command.c_str(), "r");
        ASSERT_TRUE(daemon);
        char address[512] {};
        char pid[64] {};
        ASSERT_TRUE(std::fgets(address, sizeof address, daemon));
        ASSERT_TRUE(std::fgets(pid, sizeof pid, daemon));
        pclose(daemon);
        m_daemon = Trimmed(pid);
        env.emplace_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", Trimmed(address)));
        env.emplace_back(std::make_unique<ScopedEnv>("VELKA_DISPLAY", "headless"));
        env.emplace_back(std::make_unique<ScopedEnv>("VELKA_REGISTRY", dir.file("registry")));
        env.emplace_back(std::make_unique<ScopedEnv>("XDG_RUNTIME_DIR", dir.file("xdg")));
        env.emplace_back(std::make_unique<ScopedEnv>("VELKA_TRACE", "off"));
    }
    void TearDown() override
    {
        for (const std::string& pid : m_started)
            std::system(("kill -KILL " + pid + " 2> /dev/null").c_str());
        // The bus removes its socket as it ends: gone before the folder is
        // removed, or that removal would meet it half way and leave the folder.
        if (!m_daemon.empty() && std::system(("kill " + m_daemon).c_str()) == 0
            && !WaitFor([&] { return !std::filesystem::exists(dir.file("bus")); }))
            std::cerr << "the test's bus (pid " << m_daemon << ") kept its socket\n";
        // A background shell writes its status once its program ends: written
        // into the folder while it is being removed, the file would outlive it.
        std::string running;
        if (!WaitFor([&] {
                running.clear();
                for (const std::string& tag : m_tags) {
                    if (Trimmed(ReadFileBytes(dir.file(tag + ".status"))).empty())
                        running += " " + tag;
                }
                return running.empty();
            }))
            std::cerr << "still running at the end (their folder may outlive the test):" << running << "\n";
        // The latest setting first: a variable set twice gets its first value
        // back, then its own.
        while (!env.empty())
            env.pop_back();
    }

    std::string bin(const std::string& name) const { return (dir.path() / "bin" / name).string(); }

    // Starts `program` (in the copy's folder) in the background; its exit
    // status lands in <tag>.status.
    void Start(const std::string& program, const std::string& tag)
    {
        const std::string command = "cd '" + (dir.path() / "bin").string() + "' && (" + program + " > '"
            + dir.file(tag + ".out") + "' 2>&1; echo $? > '" + dir.file(tag + ".status") + "') &";
        ASSERT_EQ(std::system(command.c_str()), 0);
        m_tags.push_back(tag);
    }
    // The exit status, or -1 when it did not end in time.
    int Status(const std::string& tag)
    {
        const std::string path = dir.file(tag + ".status");
        if (!WaitFor([&] { return !Trimmed(ReadFileBytes(path)).empty(); }))
            return -1;
        return std::stoi(ReadFileBytes(path));
    }
    // Starts Tavrin and waits until it has written its process id and registry.
    std::string StartTavrin()
    {
        Start("./Tavrin", "tavrin");
        // NAME is written last.
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(AppKey() / "NAME.sz"); }));
        const std::string pid = Trimmed(ReadFileBytes(bin("Tavrin.proc")));
        m_started.push_back(pid);
        return pid;
    }
    std::filesystem::path AppKey() const
    {
        return dir.path() / "registry" / "HKEY_LOCAL_MACHINE" / "SOFTWARE" / "SORBEL" / "APP";
    }
    bool SorbelGone() const
    {
        return !std::filesystem::exists(dir.path() / "registry" / "HKEY_LOCAL_MACHINE" / "SOFTWARE" / "SORBEL");
    }
    std::string Tool(const std::string& line) { return "'" + kBin + "/" + line; }

    ScratchDir dir;
    std::vector<std::unique_ptr<ScopedEnv>> env;
    std::string m_daemon;
    std::vector<std::string> m_started;
    std::vector<std::string> m_tags; // started in the background, each writes <tag>.status
};

TEST_F(TavrinProgramTest, RunsWritesItsFilesAndEndsOnClose)
{
    const std::string pid = StartTavrin();
    EXPECT_EQ(ReadFileBytes(bin("Tavrin.cfg")), "1\r\n0\r\n0\r\n0\r\n");
    EXPECT_EQ(ReadFileBytes(bin("Tavrin.proc")), pid + "\r\n");
    EXPECT_EQ(ReadFileBytes((AppKey() / "NAME.sz").string()),
        std::string("K\0"
                    "7\0"
                    "3\0",
            6));
    EXPECT_EQ(ReadFileBytes((AppKey() / "VER.sz").string()),
        std::string("V\0 \0"
                    "1\0.\0"
                    "1\0",
            10));

    // The overlay starts hidden: the screen shows its plain background only.
    Start(Tool("velka-display' snapshot '" + dir.file("shot.png") + "'"), "shot");
    ASSERT_EQ(Status("shot"), 0);
    platform::gfx::Surface shot;
    ASSERT_TRUE(platform::gfx::ReadPng(dir.file("shot.png"), shot));
    int lit = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            lit += shot.At(x, y) != 0x000000;
    EXPECT_EQ(lit, 0);

    // A second start ends at once, whatever the first is doing.
    Start("./Tavrin", "second");
    EXPECT_EQ(Status("second"), 0);

    // The window reaches the bus's directory within a refresh period.
    int attempt = 0;
    EXPECT_TRUE(WaitFor([&] {
        const std::string tag = "close" + std::to_string(attempt++);
        Start(Tool("velka-msg' send VELKA WM_CLOSE 0 0"), tag);
        return Status(tag) == 0;
    }));
    EXPECT_EQ(Status("tavrin"), 0);
    EXPECT_TRUE(SorbelGone());
}

TEST_F(TavrinProgramTest, EndsOnSigterm)
{
    const std::string pid = StartTavrin();
    ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    EXPECT_EQ(Status("tavrin"), 0);
    EXPECT_TRUE(SorbelGone());
}

// Single instance per folder: a start with a runtime folder of its own (so a
// mutex of its own) still finds the first by the folder's lock, wakes it and
// ends, leaving the first's files and registry values alone. A start also
// clears the display sockets that ended processes left in its runtime folder.
TEST_F(TavrinProgramTest, AnotherRuntimeFolderStaysOutAndStaleSocketsGo)
{
    const std::filesystem::path sockets = dir.path() / "xdg" / "velka";
    std::filesystem::create_directories(sockets);
    std::filesystem::permissions(sockets, std::filesystem::perms::owner_all);
    const std::string stale = (sockets / ("display-" + std::to_string(EndedPid()) + ".sock")).string();
    const std::string live = (sockets / ("display-" + std::to_string(GetCurrentProcessId()) + ".sock")).string();
    ASSERT_EQ(BindSocketFile(stale, false), -1);
    ASSERT_EQ(BindSocketFile(live, false), -1);

    WriteFileBytes(bin("Tavrin.cfg"), "3\r\n0\r\n0\r\n0\r\n"); // no auto-hide
    const std::string pid = StartTavrin();
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(live));
    EXPECT_TRUE(std::filesystem::exists(sockets / ("display-" + pid + ".sock")));

    // A copy under another name is kept out too: the lock is named after the
    // mutex, not the program.
    std::filesystem::create_directories(dir.path() / "xdg2");
    std::filesystem::copy(bin("Tavrin"), bin("Renamed"));
    // The copy finds no Renamed.proc: it wakes nothing and says so.
    for (const std::string program : { "Tavrin", "Renamed" }) {
        Start("XDG_RUNTIME_DIR='" + dir.file("xdg2") + "' ./" + program, program);
        const int status = Status(program);
        EXPECT_EQ(status, program == "Tavrin" ? 0 : 3) << program;
        if (status != 0 && status != 3) // it ran as a first instance: end it with the rest
            m_started.push_back(Trimmed(ReadFileBytes(bin(program + ".proc"))));
        EXPECT_EQ(ReadFileBytes(bin("Tavrin.proc")), pid + "\r\n") << program;
        EXPECT_FALSE(std::filesystem::exists(bin("Renamed.proc"))) << program;
        EXPECT_TRUE(std::filesystem::exists(AppKey() / "NAME.sz")) << program;
    }
    // Woken: the first shows its full screen, and keeps it (no auto-hide):
    // on busy cores a listing may take longer than an auto-hide's 5 s.
    int attempt = 0;
    EXPECT_TRUE(WaitFor([&] {
        const std::string tag = "list" + std::to_string(attempt++);
        Start(Tool("velka-display' --pid " + pid + " list"), tag);
        return Status(tag) == 0 && ReadFileBytes(dir.file(tag + ".out")).find("0 -48 800 528") != std::string::npos;
    }));

    ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    EXPECT_EQ(Status("tavrin"), 0);
    EXPECT_TRUE(SorbelGone());
}

// The test holds the single-instance mutex itself, so every start is a
// second instance; a stand-in window plays the first.
class TavrinSecondInstanceTest : public TavrinProgramTest {
protected:
    void SetUp() override
    {
        TavrinProgramTest::SetUp();
        if (IsSkipped())
            return;
        m_mutex = CreateMutexW(nullptr, FALSE, u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD1}");
        ASSERT_TRUE(m_mutex);
        Start(Tool("velka-msg' window FIRST --pid-file '" + dir.file("first.pid") + "'"), "first");
        ASSERT_TRUE(WaitFor([&] { return !Trimmed(ReadFileBytes(dir.file("first.pid"))).empty(); }));
        m_first = Trimmed(ReadFileBytes(dir.file("first.pid")));
        m_started.push_back(m_first);
        // Until the stand-in is on the bus, a start could not find it.
        Start(Tool("velka-msg' list"), "list");
        ASSERT_EQ(Status("list"), 0);
        ASSERT_TRUE(WaitFor([&] {
            Start(Tool("velka-msg' list"), "list2");
            return Status("list2") == 0
                && ReadFileBytes(dir.file("list2.out")).find(" " + m_first) != std::string::npos;
        }));
    }
    void TearDown() override
    {
        if (m_mutex)
            CloseHandle(m_mutex);
        TavrinProgramTest::TearDown();
    }
    std::string FirstLog() const { return ReadFileBytes(dir.file("first.out")); }

    HANDLE m_mutex { nullptr };
    std::string m_first;
};

TEST_F(TavrinSecondInstanceTest, WakesTheFirstAndEnds)
{
    WriteFileBytes(bin("Tavrin.proc"), m_first + "\r\n");
    Start("./Tavrin", "tavrin");
    EXPECT_EQ(Status("tavrin"), 0);
    EXPECT_TRUE(WaitFor([&] { return FirstLog().find("message 0x3439") != std::string::npos; }));
    const std::string log = FirstLog();
    EXPECT_NE(log.find("show 5"), std::string::npos) << log;
    EXPECT_NE(log.find("bringtotop"), std::string::npos) << log;
    EXPECT_NE(log.find("message 0x3439 - 0 0"), std::string::npos) << log;
    const auto first = log.find("message 0x3439");
    EXPECT_EQ(log.find("message 0x3439", first + 1), std::string::npos) << log;
    // It showed nothing of its own and wrote nothing.
    EXPECT_FALSE(std::filesystem::exists(bin("Tavrin.cfg")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "registry" / "HKEY_LOCAL_MACHINE" / "SOFTWARE" / "SORBEL"));
}

// A second start that can wake nothing ends with a line saying why, on
// stderr and in the trace, and a non-zero status.
TEST_F(TavrinSecondInstanceTest, BadProcessFilesWakeNothingAndSayWhy)
{
    using Kind = velka::test::ProcFile;
    struct Case {
        const char* name;
        Kind kind;
        std::string file;
        const char* program;
        std::string reason;
        std::string stopped {}; // the stand-in stopped for the case, on its bus
    };
    // A second stand-in on a bus as strict as the system bus with the
    // programs' policy.
    const std::string plainBus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    PrivateBus strictBus(VELKA_BUS_POLICY);
    ASSERT_TRUE(strictBus.ok());
    Start(Tool("velka-msg' window FIRST --pid-file '" + dir.file("strict.pid") + "'"), "strict");
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(dir.file("strict.out")).find("ready") != std::string::npos; }));
    const std::string strictFirst = Trimmed(ReadFileBytes(dir.file("strict.pid")));
    m_started.push_back(strictFirst);
    std::filesystem::copy(bin("Tavrin"), bin("Renamed"));
    // The path as the program names it: its own folder, one slash at the front.
    const std::string procPath = (std::filesystem::canonical(bin("Tavrin")).parent_path() / "Tavrin.proc").string();
    const Case cases[] = {
        { "missing", Kind::kNone, "", "./Tavrin", "Tavrin.proc is missing" },
        { "fifo", Kind::kFifo, "", "./Tavrin", "Tavrin.proc is a FIFO" },
        { "folder", Kind::kFolder, "", "./Tavrin", "Tavrin.proc is a folder" },
        { "empty", Kind::kFile, "", "./Tavrin", "Tavrin.proc holds no process id" },
        { "garbage", Kind::kFile, "not a number\r\n", "./Tavrin", "Tavrin.proc holds no process id" },
        { "dead pid", Kind::kFile, std::to_string(EndedPid()) + "\r\n", "./Tavrin", "is not running" },
        // Alive, but not the program: no window of it to wake.
        { "not the program", Kind::kFile, std::to_string(GetCurrentProcessId()) + "\r\n", "./Tavrin",
            "has no window of the program" },
        // A copy under another name reads Renamed.proc, which is not there.
        { "renamed copy", Kind::kFile, m_first + "\r\n", "./Renamed", "Renamed.proc is missing" },
        // Stopped: it answers nothing, and the start does not wait the bus's time-out for it.
        { "stopped first", Kind::kFile, m_first + "\r\n", "./Tavrin",
            ": process " + m_first + " (" + procPath + ") did not answer within 3 s; ending", m_first },
        { "stopped first, strict bus", Kind::kFile, strictFirst + "\r\n", "./Tavrin",
            ": process " + strictFirst + " (" + procPath + ") did not answer within 3 s; ending", strictFirst },
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(velka::test::MakeProcFile(bin("Tavrin.proc"), c.kind, c.file));
        const std::string tag = "run" + std::to_string(run++);
        ScopedEnv trace("VELKA_TRACE", dir.file(tag + ".trace"));
        ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.stopped == strictFirst ? strictBus.address() : plainBus);
        if (!c.stopped.empty()) {
            ASSERT_TRUE(StopProcess(std::stoi(c.stopped)));
        }
        Start(c.program, tag);
        EXPECT_EQ(Status(tag), 3);
        if (!c.stopped.empty()) {
            ASSERT_EQ(kill(std::stoi(c.stopped), SIGCONT), 0);
        }
        const std::string err = ReadFileBytes(dir.file(tag + ".out"));
        const std::string traced = ReadFileBytes(dir.file(tag + ".trace"));
        for (const std::string& text : { err, traced }) {
            const auto at = text.find("cannot be woken");
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find("cannot be woken", at + 1), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
    }
    std::filesystem::remove_all(bin("Tavrin.proc"));
    std::this_thread::sleep_for(300ms); // a stray activation would have arrived by now
    EXPECT_EQ(FirstLog().find("message 0x3439"), std::string::npos) << FirstLog();
    EXPECT_EQ(FirstLog().find("bringtotop"), std::string::npos) << FirstLog();
}

// The overlay as other programs see it: broadcasts on the bus, the
// navigation window's notices, shell messages and touches from outside.
class TavrinProgramIpcTest : public TavrinProgramTest {
protected:
    void SetUp() override
    {
        TavrinProgramTest::SetUp();
        if (IsSkipped())
            return;
        env.emplace_back(std::make_unique<ScopedEnv>("VELKA_TRACE", dir.file("trace.log")));
        // exec keeps the shell's pid, so the watcher is ended with the rest.
        Start("sh -c 'echo $$ > \"" + dir.file("watch.pid") + "\"; exec \"" + kBin + "/velka-msg\" watch'", "watch");
        ASSERT_TRUE(
            WaitFor([&] { return ReadFileBytes(dir.file("watch.out")).find("watching") != std::string::npos; }));
        m_started.push_back(Trimmed(ReadFileBytes(dir.file("watch.pid"))));
        StartWindow("RuDu", "rudu");
    }
    // A logging window of another process, once the bus knows it.
    std::string StartWindow(const std::string& title, const std::string& tag, const std::string& options = "")
    {
        Start(Tool("velka-msg' window " + title + " --pid-file '" + dir.file(tag + ".pid") + "' " + options), tag);
        EXPECT_TRUE(WaitFor([&] { return !Trimmed(ReadFileBytes(dir.file(tag + ".pid"))).empty(); }));
        const std::string pid = Trimmed(ReadFileBytes(dir.file(tag + ".pid")));
        m_started.push_back(pid);
        int attempt = 0;
        EXPECT_TRUE(WaitFor([&] {
            const std::string probe = tag + "-list" + std::to_string(attempt++);
            Start(Tool("velka-msg' list"), probe);
            return Status(probe) == 0 && ReadFileBytes(dir.file(probe + ".out")).find(" " + pid) != std::string::npos;
        }));
        return pid;
    }
    void Run(const std::string& tool, const std::string& tag)
    {
        Start(Tool(tool), tag);
        EXPECT_EQ(Status(tag), 0) << tool;
    }
    // Tavrin's popup broadcasts as the watcher saw them: "1 -1", ...
    std::vector<std::string> Popups(const std::string& pid) const
    {
        std::vector<std::string> popups;
        std::istringstream lines(ReadFileBytes(dir.file("watch.out")));
        const std::string prefix = pid + " WM_VELKA_POPUP ";
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(prefix, 0) == 0)
                popups.push_back(line.substr(prefix.size()));
        }
        return popups;
    }
    bool Logged(const std::string& tag, const std::string& text) const
    {
        return ReadFileBytes(dir.file(tag + ".out")).find(text) != std::string::npos;
    }
    int Count(const std::string& tag, const std::string& text) const
    {
        const std::string log = ReadFileBytes(dir.file(tag + ".out"));
        int count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
    bool Alive(const std::string& pid) const { return std::system(("kill -0 " + pid + " 2> /dev/null").c_str()) == 0; }
};

TEST_F(TavrinProgramIpcTest, ShellMessagesAndTouchesFromOutside)
{
    using List = std::vector<std::string>;
    WriteFileBytes(bin("Tavrin.cfg"), "0\r\n0\r\n0\r\n0\r\n"); // auto-hide after 3 s
    const std::string pid = StartTavrin();
    EXPECT_TRUE(WaitFor([&] { return Popups(pid) == List { "0 -1" }; })) << ReadFileBytes(dir.file("watch.out"));
    EXPECT_TRUE(WaitFor([&] { return Count("rudu", "copydata 1325 0 -") == 1; }));

    // Shown by the shell: no auto-hide.
    Run("velka-msg' post WM_SH_VELKASHOW 1 0", "show1");
    EXPECT_TRUE(WaitFor([&] { return Popups(pid).size() == 2; }));
    std::this_thread::sleep_for(3500ms);
    EXPECT_EQ(Popups(pid), (List { "0 -1", "1 -1" }));

    // A touch on the hide button from outside.
    Run("velka-display' --pid " + pid + " touch 720 32", "touch");
    EXPECT_TRUE(WaitFor([&] { return Popups(pid).size() == 3; }));
    EXPECT_TRUE(WaitFor([&] { return Count("rudu", "copydata 1325 0 -") == 2; }));

    Run("velka-msg' post WM_SH_VELKASHOW 1 0", "show2");
    Run("velka-msg' post WM_SH_VELKASHOW 0 0", "hide");
    EXPECT_TRUE(WaitFor([&] { return Popups(pid).size() == 5; }));
    Run("velka-msg' post WM_SH_VELKADISPLAY 0 0", "forbid");
    EXPECT_TRUE(WaitFor([&] { return Popups(pid).size() == 6; }));
    Run("velka-msg' post WM_SH_VELKASHOW 1 0", "show3");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Popups(pid), (List { "0 -1", "1 -1", "1 -1", "1 -1", "1 -1", "0 -1" }));
    Run("velka-display' --pid " + pid + " list", "list");
    EXPECT_EQ(ReadFileBytes(dir.file("list.out")).find("VELKA"), std::string::npos)
        << ReadFileBytes(dir.file("list.out"));
    EXPECT_TRUE(WaitFor([&] { return Count("rudu", "copydata 1325 0 -") == 4; }));

    // Bars from outside: the climate area shrinks it (two notices), the move
    // button puts the bar at the top and stores that, the rest enlarges it.
    WriteFileBytes(bin("Tavrin.cfg"), "3\r\n0\r\n0\r\n0\r\n"); // no auto-hide
    Run("velka-msg' post WM_SH_VELKADISPLAY 1 0", "allow");
    Run("velka-msg' post WM_SH_VELKASHOW 1 0", "show4");
    EXPECT_TRUE(WaitFor([&] { return Popups(pid).size() == 7; }));
    Run("velka-display' --pid " + pid + " touch 400 402", "climate");
    EXPECT_TRUE(WaitFor([&] { return Popups(pid).size() == 8; }));
    EXPECT_TRUE(WaitFor([&] { return Count("rudu", "copydata 1325 0 -") == 6; }));
    Run("velka-display' --pid " + pid + " touch 760 440", "move");
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(bin("Tavrin.cfg")) == "3\r\n1\r\n0\r\n0\r\n"; }));
    Run("velka-display' --pid " + pid + " list", "bar");
    EXPECT_NE(ReadFileBytes(dir.file("bar.out")).find(" 0 0 800 48 "), std::string::npos)
        << ReadFileBytes(dir.file("bar.out"));
    Run("velka-display' --pid " + pid + " touch 400 20", "enlarge");
    EXPECT_TRUE(WaitFor([&] { return Popups(pid).size() == 9; }));
    EXPECT_EQ(Popups(pid), (List { "0 -1", "1 -1", "1 -1", "1 -1", "1 -1", "0 -1", "1 -1", "0 0", "1 -1" }));
    EXPECT_EQ(Count("rudu", "copydata 1325 0 -"), 6);
}

TEST_F(TavrinProgramIpcTest, SecondStartEndsTheManagerAndShowsTheFirst)
{
    // No auto-hide: its popup, 3 s after a show, would land among the counted ones on a slow run.
    WriteFileBytes(bin("Tavrin.cfg"), "3\r\n0\r\n0\r\n0\r\n");
    const std::string pid = StartTavrin();
    const std::string managerFile = bin("velka-manager.proc");
    struct Case {
        const char* name;
        const char* options;
        bool olderFile; // written before the process it names started
        bool ends;
        bool box;
    };
    const Case cases[] = {
        { "unrelated process", "", true, false, false },
        { "manager closing", "", false, true, false },
        { "manager ignoring close", "--ignore-close", false, true, true },
    };
    int popups = 1;
    for (const Case& c : cases) {
        const std::string tag = std::string("manager") + std::to_string(popups);
        const std::string manager = StartWindow("MGR" + std::to_string(popups), tag, c.options);
        WriteFileBytes(managerFile, manager + "\r\n");
        if (c.olderFile)
            std::filesystem::last_write_time(managerFile, std::filesystem::file_time_type::clock::now() - 60s);
        StartWindow("VELKA_CALLER", "caller" + std::to_string(popups));
        Run("velka-msg' post WM_SH_VELKASHOW 0 0", std::string("hide") + std::to_string(popups));
        ++popups;
        EXPECT_TRUE(WaitFor([&] { return static_cast<int>(Popups(pid).size()) == popups; })) << c.name;

        const auto start = std::chrono::steady_clock::now();
        const std::string second = "second" + std::to_string(popups);
        Start("./Tavrin", second);
        EXPECT_EQ(Status(second), 0) << c.name;
        ++popups;
        EXPECT_TRUE(WaitFor([&] { return static_cast<int>(Popups(pid).size()) == popups; }))
            << c.name << "\n"
            << ReadFileBytes(dir.file(second + ".out")) << ReadFileBytes(dir.file("watch.out"));
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(Popups(pid).back(), "1 -1") << c.name;
        EXPECT_FALSE(std::filesystem::exists(managerFile)) << c.name;
        EXPECT_TRUE(Logged("caller" + std::to_string(popups - 2), "close")) << c.name;
        EXPECT_EQ(Logged(tag, "close"), c.ends) << c.name;
        // A killed manager is gone once its shell has reaped it.
        EXPECT_TRUE(WaitFor([&] { return Alive(manager) == !c.ends; })) << c.name;
        // How it ended tells a close taken from a kill after the close time-out,
        // however long a busy machine took: 0 from its own end, 137 from SIGKILL.
        if (c.ends) {
            EXPECT_EQ(Status(tag), c.box ? 128 + SIGKILL : 0) << c.name;
        }
        const std::string trace = ReadFileBytes(dir.file("trace.log"));
        EXPECT_EQ(trace.find("Velka Manager is killed.") != std::string::npos, c.box) << c.name;
        EXPECT_EQ(trace.find("could not be ended"), std::string::npos) << c.name;
        if (c.box) {
            EXPECT_GE(took, 5s) << c.name; // never killed before the close time-out
        }
    }
    EXPECT_TRUE(Alive(pid));
}

// The main job with the real pieces: velka-sim playing the module on a
// pseudo-terminal, the bridge library beside the program's copy.
class TavrinMainJobTest : public TavrinProgramIpcTest {
protected:
    void SetUp() override
    {
        TavrinProgramIpcTest::SetUp();
        if (IsSkipped())
            return;
        env.emplace_back(std::make_unique<ScopedEnv>("VELKA_COM4", dir.file("com4")));
    }
    // The module, version 1.4, playing `scenario` once Tavrin configured it.
    void StartModule(const std::string& scenario)
    {
        WriteFileBytes(dir.file("drive.scn"), scenario);
        Start("sh -c 'echo $$ > \"" + dir.file("sim.pid") + "\"; exec \"" + kBin + "/velka-sim\" --link \""
                + dir.file("com4") + "\" --set version=14 --announce 0 --scenario \"" + dir.file("drive.scn")
                + "\" --linger 600000'",
            "sim");
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.file("com4")); }));
        m_started.push_back(Trimmed(ReadFileBytes(dir.file("sim.pid"))));
    }
    std::string Tool(const std::string& line, const std::string& tag)
    {
        const std::string name = tag + std::to_string(m_runs++);
        Start(TavrinProgramIpcTest::Tool(line), name);
        return Status(name) == 0 ? ReadFileBytes(dir.file(name + ".out")) : std::string();
    }
    bool Snapshot(const std::string& pid, platform::gfx::Surface& shot)
    {
        const std::string path = dir.file("shot" + std::to_string(m_runs) + ".png");
        Tool("velka-display' --pid " + pid + " snapshot '" + path + "'", "shot");
        return platform::gfx::ReadPng(path, shot) && shot.width == 800 && shot.height == 480;
    }
    std::string ModuleVersion() const
    {
        return ReadFileBytes(
            (dir.path() / "registry" / "HKEY_LOCAL_MACHINE" / "SOFTWARE" / "SORBEL" / "MODULE" / "VER.sz").string());
    }
    int TraceCount(const std::string& text) const
    {
        const std::string log = ReadFileBytes(dir.file("trace.log"));
        int count = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }

    int m_runs { 0 };
};

// Pixels of `shot` in `rect` (every `step`th in each direction) that differ
// from bitmap `id` with its origin at `origin`.
int Unlike(const platform::gfx::Surface& shot, const RECT& rect, int id, POINT origin, int step = 4)
{
    int differ = 0;
    for (int y = rect.top; y < rect.bottom; y += step)
        for (int x = rect.left; x < rect.right; x += step)
            differ += shot.At(x, y) != SignatureAt(id, x - origin.x, y - origin.y);
    return differ;
}

TEST_F(TavrinMainJobTest, AcceptsTheModuleShowsTheClimateBarThenTheSetupScreenWithTheNotice)
{
    std::filesystem::copy(kBin + "/KAZNOK72013.so", bin("KAZNOK72013.so"));
    WriteFileBytes(bin("NW01-CAN-A-V15.bin"), std::string(1024, '\x5A'));
    WriteFileBytes(bin("Tavrin.cfg"), "3\r\n0\r\n0\r\n0\r\n"); // no auto-hide
    // A show request of the climate unit, then the head unit's setup menu
    // (audio mode 39) while the bar is up.
    StartModule("wait 300\ncan 132#02110D1100200004\nwait 4000\ncan 006#E000000000000000\nwait 600000\n");
    const std::string pid = StartTavrin();

    const std::string version("V\0 \0"
                              "1\0.\0"
                              "4\0",
        10);
    EXPECT_TRUE(WaitFor([&] { return ModuleVersion() == version; }));
    // The module logs the configuration after it has answered it.
    EXPECT_TRUE(WaitFor([&] {
        return ReadFileBytes(dir.file("sim.out")).find("1009 [04 01 3D 00 04 96 00]") != std::string::npos;
    })) << ReadFileBytes(dir.file("sim.out"));
    // The bar as the popup broadcasts announce it, then the full screen: a
    // record busy cores cannot miss, as they could the bar's 4 s on screen.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<std::string> popups = Popups(pid);
        const auto bar = std::find(popups.begin(), popups.end(), "0 0");
        return bar != popups.end() && std::find(bar, popups.end(), "1 -1") != popups.end();
    })) << ReadFileBytes(dir.file("watch.out"));

    // The full screen over its background, the notice at (86, 119) of the
    // window, which starts 48 rows above the screen.
    const RECT notice { 86, 119 - 48, 86 + 644, 119 - 48 + 315 };
    const RECT left { 0, 80, 80, 320 };
    const RECT right { 736, 80, 800, 320 };
    platform::gfx::Surface shot;
    const auto screen = [&] {
        return Unlike(shot, notice, 297, POINT { notice.left, notice.top }) + Unlike(shot, left, 284, POINT { 0, -48 })
            + Unlike(shot, right, 284, POINT { 0, -48 });
    };
    EXPECT_TRUE(WaitFor([&] { return Snapshot(pid, shot) && screen() == 0; })) << "pixels unlike it: " << screen();
    platform::gfx::Surface crop(644, 315);
    for (int y = 0; y < crop.height; ++y)
        for (int x = 0; x < crop.width; ++x)
            crop.Row(y)[x] = shot.At(notice.left + x, notice.top + y);
    ExpectGolden(crop, VELKA_GOLDEN_DIR, "firmware-notice.png");
    EXPECT_EQ(TraceCount("Loading DLL error"), 0);
}

// FIFOs where Tavrin.cfg and the image belong: an open of either would wait
// for a writer for ever. Start-up, the link's keep-alive (the image is looked
// at with every identity on the bridge's thread) and WM_CLOSE go on as ever.
TEST_F(TavrinMainJobTest, FifosForTheSettingsAndTheImageBlockNothing)
{
    std::filesystem::copy(kBin + "/KAZNOK72013.so", bin("KAZNOK72013.so"));
    for (const char* name : { "Tavrin.cfg", "NW01-CAN-A-V15.bin" })
        ASSERT_EQ(::mkfifo(bin(name).c_str(), 0644), 0);
    StartModule("wait 300\ncan 132#02110D1100200004\nwait 600000\n"); // the climate bar loads the settings again
    StartTavrin();
    // The start-up's configurations within 2 s, then the keep-alive's 5 s
    // after the first (the module's clock starts before a loaded Tavrin does).
    const auto keptAlive = [&] {
        std::istringstream lines(ReadFileBytes(dir.file("sim.out")));
        double first = -1;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(" host 1009 ") == std::string::npos)
                continue;
            const double at = std::atof(line.c_str());
            if (first < 0)
                first = at;
            else if (at >= first + 4.5)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(WaitFor(keptAlive)) << ReadFileBytes(dir.file("sim.out"));
    const std::string image = "NW01-CAN-A-V15.bin is no image to offer (a FIFO).";
    EXPECT_TRUE(WaitFor([&] { return TraceCount(image) > 0; })) << ReadFileBytes(dir.file("trace.log"));
    EXPECT_EQ(TraceCount("Tavrin.cfg can't be read (a FIFO); the values in use stay, the file is left as it is."), 1);
    EXPECT_EQ(TraceCount(image), 1);
    Run("velka-msg' send VELKA WM_CLOSE 0 0", "close");
    EXPECT_EQ(Status("tavrin"), 0);
    for (const char* name : { "Tavrin.cfg", "NW01-CAN-A-V15.bin" })
        EXPECT_EQ(std::filesystem::symlink_status(bin(name)).type(), std::filesystem::file_type::fifo) << name;
}

TEST_F(TavrinMainJobTest, WithoutTheLibraryRunsOnAndObeysTheShell)
{
    const std::string pid = StartTavrin();
    EXPECT_TRUE(WaitFor([&] { return TraceCount("DLL_MOD : Loading DLL error : ") == 17; }))
        << ReadFileBytes(dir.file("trace.log"));
    const std::string hidden = Tool("velka-display' --pid " + pid + " list", "list");
    EXPECT_NE(hidden.find("ok"), std::string::npos);
    EXPECT_EQ(hidden.find("VELKA"), std::string::npos) << hidden;
    Tool("velka-msg' post WM_SH_VELKASHOW 1 0", "show");
    EXPECT_TRUE(WaitFor(
        [&] { return Tool("velka-display' --pid " + pid + " list", "list").find("VELKA") != std::string::npos; }));
    EXPECT_EQ(TraceCount("Loading DLL error"), 17);
}

TEST_F(TavrinMainJobTest, KeyEventFiveHidesThenSendsKey13AndLosesNoFrame)
{
    std::filesystem::copy(kBin + "/KAZNOK72013.so", bin("KAZNOK72013.so"));
    WriteFileBytes(bin("Tavrin.cfg"), "3\r\n0\r\n0\r\n0\r\n"); // no auto-hide
    // The climate bar, then key event 5 with five illumination levels right
    // behind it, while the bridge's thread pauses before the key.
    std::string drive = "wait 300\ncan 132#02110D1100200004\nwait 1500\ncan 63D#0000000000000005\n";
    for (const char* level : { "64 00", "C8 00", "2C 01", "90 01", "F4 01" }) // 100 .. 500
        drive += std::string("wait 40\nsend 2001 7C 00 03 00 01 00 ") + level + "\n";
    StartModule(drive + "wait 600000\n");
    const std::string pid = StartTavrin();
    // The bar's popups, then the hide's; the key on the bus after the hide
    // (the pause between them is measured in-process: a listing of another
    // process is too slow a clock here).
    ASSERT_TRUE(WaitFor([&] { return Popups(pid).size() >= 2; }));
    const std::string key = pid + " VELKA_HR_NRW_ADOAUXKEY 13 0";
    ASSERT_TRUE(WaitFor([&] { return Logged("watch", key); })) << ReadFileBytes(dir.file("watch.out"));
    EXPECT_EQ(Popups(pid), (std::vector<std::string> { "0 -1", "0 0", "0 -1" }));
    const std::string bus = ReadFileBytes(dir.file("watch.out"));
    EXPECT_LT(bus.rfind(pid + " WM_VELKA_POPUP 0 -1"), bus.find(key)) << bus;
    // At start-up, for the bar and for the hide.
    EXPECT_TRUE(WaitFor([&] { return Count("rudu", "copydata 1325 0 -") == 3; }));

    // Every level arrived, after the key.
    const auto illuminations = [&] {
        const std::string log = ReadFileBytes(dir.file("watch.out"));
        const auto from = log.find(key);
        int count = 0;
        for (auto at = log.find(pid + " WM_VELKA_ILLUMINATION 255 1", from); at != std::string::npos;
             at = log.find(pid + " WM_VELKA_ILLUMINATION 255 1", at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(WaitFor([&] { return illuminations() == 5; })) << ReadFileBytes(dir.file("watch.out"));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(illuminations(), 5);
}

// Every fixed number 0 to 0x3FF and a few beyond, posted, sent and broadcast
// by another process (this test) with hostile parameters, then registered
// ones with values their handlers ignore: Tavrin stays up, its link keeps the
// keep-alive, the shell still shows it and WM_CLOSE still ends it.
TEST_F(TavrinMainJobTest, NothingFromOtherProcessesCrashesItOrTakesItApart)
{
    std::filesystem::copy(kBin + "/KAZNOK72013.so", bin("KAZNOK72013.so"));
    WriteFileBytes(bin("Tavrin.cfg"), "3\r\n0\r\n0\r\n0\r\n"); // no auto-hide
    StartModule("wait 600000\n");
    const std::string pid = StartTavrin();
    ASSERT_TRUE(WaitFor([&] { return !ModuleVersion().empty(); }));
    HWND velka = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (velka = FindWindowW(nullptr, u"VELKA")) != nullptr; }));

    // An address inside the program: the start of its first mapping.
    std::int64_t inside = 0;
    {
        std::istringstream maps(ReadFileBytes("/proc/" + pid + "/maps"));
        std::string first;
        std::getline(maps, first);
        inside = static_cast<std::int64_t>(std::stoull(first.substr(0, first.find('-')), nullptr, 16)) + 0x100;
    }
    const std::int64_t values[] = { 0, -1, 0x4141414141414141, inside };
    std::vector<UINT> numbers;
    for (UINT m = 0; m <= 0x3FF; ++m) {
        if (m != WM_CLOSE)
            numbers.push_back(m);
    }
    for (UINT m : { 0x0400u, 0x0402u, 0x0406u, 0x3438u, 0x8000u, 0x8047u, 0xBFFFu, 0xC000u, 0xFFFFu })
        numbers.push_back(m);
    // Each way in carries another of the values: every value comes every way,
    // and every handler meets three of them, in a third of the round trips.
    const auto value = [&values](std::size_t at) { return values[at % std::size(values)]; };
    // A program that stops answering costs 2 s a send, and there are a
    // thousand: the sends end with the case's budget.
    const auto deadline = CaseDeadline(2min);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        const UINT m = numbers[i];
        if (std::chrono::steady_clock::now() >= deadline) {
            ADD_FAILURE() << "still sending at message " << m << " when the case's budget ran out";
            break;
        }
        PostMessageW(velka, m, static_cast<WPARAM>(value(i)), value(i));
        // A pointer message is refused here already: sending one would read
        // this process's memory at the address.
        DWORD_PTR answer = 0;
        if (!platform::bus::CarriesPointer(m))
            SendMessageTimeoutW(velka, m, static_cast<WPARAM>(value(i + 1)), value(i + 1), SMTO_NORMAL, 2000, &answer);
        PostMessageW(HWND_BROADCAST, m, static_cast<WPARAM>(value(i + 2)), value(i + 2));
    }

    // Registered messages pass by name; these values mean nothing to them.
    for (const char16_t* name : { u"WM_SH_VELKASHOW", u"WM_SH_VELKADISPLAY", u"WM_FW_DNLD_PROGRESS",
             u"WM_FW_DNLD_MESSAGE", u"WM_VELKA_POPUP", u"SOMETHING_ELSE" }) {
        const UINT id = RegisterWindowMessageW(name);
        for (std::int64_t v : { std::int64_t { -1 }, std::int64_t { 0x4141414141414141 }, inside }) {
            PostMessageW(velka, id, static_cast<WPARAM>(v), v);
            PostMessageW(HWND_BROADCAST, id, static_cast<WPARAM>(v), v);
        }
    }

    // Past the bound of traced refusals: one line says that later ones go untraced.
    for (UINT m = 0x1000; m < 0x2000; ++m)
        PostMessageW(velka, m, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return TraceCount("later refusals are not traced") > 0; }))
        << ReadFileBytes(dir.file("trace.log"));

    EXPECT_TRUE(Alive(pid));
    EXPECT_EQ(TraceCount("message 0x0113 posted by process " + std::to_string(getpid()) + " refused"), 1)
        << ReadFileBytes(dir.file("trace.log"));
    EXPECT_EQ(TraceCount("later refusals are not traced"), 1);
    // The keep-alive goes on (every 5 s).
    const auto keepAlives = [&] { return Count("sim", "1009 ["); };
    const int before = keepAlives();
    EXPECT_TRUE(WaitFor([&] { return keepAlives() > before; })) << ReadFileBytes(dir.file("sim.out"));
    Run("velka-msg' post WM_SH_VELKASHOW 1 0", "show");
    EXPECT_TRUE(WaitFor([&] { return !Popups(pid).empty() && Popups(pid).back() == "1 -1"; }))
        << ReadFileBytes(dir.file("watch.out"));
    Run("velka-msg' send VELKA WM_CLOSE 0 0", "close");
    EXPECT_EQ(Status("tavrin"), 0);
    EXPECT_TRUE(SorbelGone());
}

// SIGTERM with the system-control dialog open ends the dialog, then Tavrin.
TEST_F(TavrinMainJobTest, SigtermWithTheSystemControlDialogOpenEndsIt)
{
    std::filesystem::copy(kBin + "/KAZNOK72013.so", bin("KAZNOK72013.so"));
    WriteFileBytes(bin("NW01-CAN-A-V15.bin"), std::string(1024, '\x5A'));
    WriteFileBytes(bin("Tavrin.cfg"), "3\r\n0\r\n0\r\n0\r\n"); // no auto-hide
    StartModule("wait 300\ncan 006#E000000000000000\nwait 600000\n"); // the setup screen with the notice
    const std::string pid = StartTavrin();
    ASSERT_TRUE(WaitFor(
        [&] { return Tool("velka-display' --pid " + pid + " list", "list").find("VELKA") != std::string::npos; }));
    // The notice, touched: the dialog is a second visible window.
    const auto windows = [&] {
        std::istringstream lines(Tool("velka-display' --pid " + pid + " list", "list"));
        int count = 0;
        for (std::string line; std::getline(lines, line);)
            count += line.rfind("window ", 0) == 0;
        return count;
    };
    ASSERT_TRUE(WaitFor([&] {
        Tool("velka-display' --pid " + pid + " touch 461 256", "touch");
        return windows() == 2;
    }));
    ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    EXPECT_EQ(Status("tavrin"), 0);
    EXPECT_TRUE(SorbelGone());
}

}
