// build/bin/VelkaGUI as a program against velka-sim's Zaziziv, on a private
// message bus with "RuDu" and the broadcasts watched, headless.
#include "platform/Sync.h"
#include "platform/process/Process.h"
#include "tests/platform/services/BusFixture.h"
#include "tests/support/GroupLeader.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/ProgramTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

using namespace velka::test;

namespace {

const std::string kBin = std::string(VELKA_BINARY_DIR) + "/bin";

// Climate bar, full request twice, radio, AUX with its seek button, the
// illumination; then a touch on FM is awaited.
constexpr const char* kScenario = "wait 300\n"
                                  "can 183#1301050000000000\n"
                                  "wait 300\n"
                                  "can 183#13010C4000000000\n"
                                  "wait 300\n"
                                  "can 183#13020C4000000000\n"
                                  "wait 300\n"
                                  "can 180#0400050000001000\n"
                                  "wait 100\n"
                                  "can 180#2000050000001000\n"
                                  "wait 100\n"
                                  "can 188#0800000000000000\n"
                                  "send 2001 7E 00 00 00 00 01 F4 01\n"
                                  "expect 1001 43 within 20000\n"
                                  "expect 1001 40 within 5000\n";

// A program's wait: what is left of the case's budget, however long busy
// cores take.
std::chrono::seconds Limit() { return std::chrono::ceil<std::chrono::seconds>(CaseBudgetLeft()); }

class VelkaGUIProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v dbus-daemon > /dev/null 2>&1") != 0 || !bus.ok())
            GTEST_SKIP() << "no dbus-daemon";
        std::filesystem::create_directories(dir.path() / "root" / "ResidentFlash" / "Ex" / "Velka");
        std::filesystem::create_directories(dir.path() / "xdg");
        std::filesystem::permissions(dir.path() / "xdg", std::filesystem::perms::owner_all);
        std::ofstream(dir.file("drive.scn")) << kScenario;
    }
    std::string Tool(const std::string& name) const { return kBin + "/" + name; }
    std::string Folder(const std::string& name) const
    {
        return (dir.path() / "root" / "ResidentFlash" / "Ex" / "Velka" / name).string();
    }
    // Runs a tool to its end; its output.
    std::string RunTool(const std::string& tag, const std::vector<std::string>& args)
    {
        Program tool(bus.dir(), tag, args);
        EXPECT_EQ(tool.Wait(Limit()), 0) << tag << ": " << tool.err();
        return tool.out();
    }
    std::string Windows() { return RunTool("list", { Tool("velka-display"), "list" }); }
    bool WaitFor(const std::function<bool()>& condition)
    {
        for (const auto deadline = CaseDeadline(CaseBudgetLeft()); std::chrono::steady_clock::now() < deadline;) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return condition();
    }

    PrivateBus bus;
    ScratchDir dir;
    ScopedEnv display { "VELKA_DISPLAY", "headless" };
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    ScopedEnv runtime { "XDG_RUNTIME_DIR", dir.file("xdg") };
    ScopedEnv root { "VELKA_ROOT", dir.file("root") };
    ScopedEnv trace { "VELKA_TRACE", "off" };
    ScopedEnv port { "VELKA_COM4", dir.file("com4") };
};

TEST_F(VelkaGUIProgramTest, DrivesTheOverlayBroadcastsAndHandsOver)
{
    Program watch(bus.dir(), "watch", { Tool("velka-msg"), "watch" });
    ASSERT_TRUE(watch.WaitErr("watching", Limit()));
    Program navigation(bus.dir(), "rudu", { Tool("velka-msg"), "window", "RuDu" });
    ASSERT_TRUE(navigation.WaitErr("ready", Limit()));
    Program module(bus.dir(), "sim",
        { Tool("velka-sim"), "--profile", "VelkaGUI", "--link", dir.file("com4"), "--set", "version=15", "--set",
            "name=GS123", "--scenario", dir.file("drive.scn"), "--linger", "60000" });
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.file("com4")); }));
    std::unique_ptr<Program> velkagui;
    {
        ScopedEnv traced { "VELKA_TRACE", dir.file("velkagui.trace") };
        velkagui = std::make_unique<Program>(bus.dir(), "velkagui", std::vector<std::string> { Tool("VelkaGUI") });
    }

    // Start hidden; the bar, the held full screen and its release; the
    // source broadcasts, AUX's seek and the illumination.
    ASSERT_TRUE(watch.WaitOut("WM_VELKA_ILLUMINATION 255 1", Limit())) << watch.out();
    const std::string heard = watch.out();
    for (const char* line : { "WM_VELKA_POPUP 1 0", "WM_VELKA_POPUP 0 1", "WM_VELKA_POPUP 1 1", "WM_VELKA_SPKONOFF 0 0",
             "WM_VELKA_AUXONOFF 1 0", "VELKA_HR_SEEKUP 0 0" })
        EXPECT_NE(heard.find(line), std::string::npos) << line << " in\n" << heard;
    EXPECT_LT(heard.find("WM_VELKA_POPUP 0 1"), heard.find("WM_VELKA_POPUP 1 1"));
    EXPECT_TRUE(navigation.WaitOut("copydata 1325 0", Limit())) << navigation.out();

    // The registry tree of this run.
    const std::string tree = RunTool("reg", { Tool("velka-reg"), "dump" });
    EXPECT_NE(tree.find("NAME = sz \"GS\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("VER = sz \"V1.5\""), std::string::npos) << tree;
    EXPECT_NE(tree.find("VER = sz \"V 1.5\""), std::string::npos) << tree;

    // The shell shows the full screen; a touch on FM sends its key and the release.
    RunTool("show", { Tool("velka-msg"), "post", "WM_SH_VELKASHOW", "1", "0" });
    ASSERT_TRUE(WaitFor([&] { return Windows().find("0 -71 799 551") != std::string::npos; }));
    RunTool("touch", { Tool("velka-display"), "touch", "171", "376" });
    EXPECT_TRUE(WaitFor([&] {
        const std::string log = module.out() + module.err();
        const auto first = log.find(" met");
        return first != std::string::npos && log.find(" met", first + 1) != std::string::npos;
    })) << module.out()
        << module.err();

    // A second start: the manager ends, its file goes, "VELKA_CALLER" closes
    // and the first shows its full screen.
    Program manager(bus.dir(), "manager", { Tool("velka-msg"), "window", "MANAGER" });
    ASSERT_TRUE(manager.WaitErr("ready", Limit()));
    Program caller(bus.dir(), "caller", { Tool("velka-msg"), "window", "VELKA_CALLER" });
    ASSERT_TRUE(caller.WaitErr("ready", Limit()));
    std::ofstream(Folder("velka-manager.proc")) << manager.pid() << "\r\n";
    RunTool("hide", { Tool("velka-msg"), "post", "WM_SH_VELKASHOW", "0", "0" });
    Program second(bus.dir(), "second", { Tool("VelkaGUI") });
    EXPECT_EQ(second.Wait(Limit()), 0);
    EXPECT_EQ(manager.Wait(Limit()), 0);
    EXPECT_EQ(caller.Wait(Limit()), 0);
    EXPECT_FALSE(std::filesystem::exists(Folder("velka-manager.proc")));
    // Heard as its popup after the hide: it hides again 5 s later, and on busy
    // cores a listing can come after that.
    const std::string shown = std::to_string(velkagui->pid()) + " WM_VELKA_POPUP 1 1";
    EXPECT_TRUE(WaitFor([&] {
        const std::string heard = watch.out();
        const auto hide = heard.find("WM_SH_VELKASHOW 0 0");
        return hide != std::string::npos && heard.find(shown, hide) != std::string::npos;
    })) << watch.out();
    EXPECT_EQ(ReadFileBytes(Folder("VelkaGUI.proc")), std::to_string(velkagui->pid()) + "\r\n");
    // Shown while hidden: its 10x10 window paints, which is no fault.
    EXPECT_EQ(ReadFileBytes(dir.file("velkagui.trace")).find("DEBUGCHK"), std::string::npos)
        << ReadFileBytes(dir.file("velkagui.trace"));

    // Tavrin runs beside it: another mutex, another folder.
    std::filesystem::create_directories(dir.path() / "tavrin" / "res");
    std::filesystem::copy(kBin + "/Tavrin", dir.path() / "tavrin" / "Tavrin");
    std::filesystem::copy(kBin + "/res/Tavrin-signature", dir.path() / "tavrin" / "res" / "Tavrin-signature");
    {
        ScopedEnv tavrinPort { "VELKA_COM4", dir.file("no-port") };
        Program tavrin(bus.dir(), "tavrin", { (dir.path() / "tavrin" / "Tavrin").string() });
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(dir.path() / "tavrin" / "Tavrin.proc"); }));
        kill(tavrin.pid(), SIGTERM);
        EXPECT_EQ(tavrin.Wait(Limit()), 0);
    }
    kill(velkagui->pid(), SIGTERM);
    EXPECT_EQ(velkagui->Wait(Limit()), 0);
    EXPECT_EQ(RunTool("reg-after", { Tool("velka-reg"), "dump" }).find("SORBEL"), std::string::npos);
}

// The reader of a program's output gone (`./run-velkagui.sh 2>&1 | tee`
// ended by Ctrl-C): its writes there fail and end nothing. A trace file it
// cannot open sends its trace there (it runs until SIGTERM ends it, 0); a
// second start that can wake nothing (the test holds the instance mutex)
// says so there and ends 3. Tavrin, which runs beside it, alike.
TEST_F(VelkaGUIProgramTest, AGoneReaderOfItsOutputEndsNoProgram)
{
    std::filesystem::create_directories(dir.path() / "tavrin" / "res");
    std::filesystem::copy(kBin + "/Tavrin", dir.path() / "tavrin" / "Tavrin");
    std::filesystem::copy(kBin + "/res/Tavrin-signature", dir.path() / "tavrin" / "res" / "Tavrin-signature");
    struct Case {
        const char* name;
        std::string program;
        const char16_t* held; // the instance mutex the test holds, if any
        std::string trace;
        std::string proc; // the running program's process-id file
        int status;
    };
    const std::string tavrin = (dir.path() / "tavrin" / "Tavrin").string();
    const std::string noFile = dir.file("no-folder/trace.log");
    const Case cases[] = {
        { "VelkaGUI tracing there", Tool("VelkaGUI"), nullptr, noFile, Folder("VelkaGUI.proc"), 0 },
        { "VelkaGUI refused", Tool("VelkaGUI"), u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD5}",
            dir.file("refused.trace"), "", 3 },
        { "Tavrin tracing there", tavrin, nullptr, noFile, dir.file("tavrin/Tavrin.proc"), 0 },
        { "Tavrin refused", tavrin, u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD1}", dir.file("refused.trace"), "",
            3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HANDLE mutex = c.held ? CreateMutexW(nullptr, FALSE, c.held) : nullptr;
        pid_t pid = -1;
        {
            const ScopedEnv traced { "VELKA_TRACE", c.trace };
            pid = SpawnForAGoneReader({ c.program }, environ);
        }
        ASSERT_GT(pid, 0);
        int status = 0;
        bool ended = false;
        const auto end = [&] { return ended || (ended = waitpid(pid, &status, WNOHANG) == pid); };
        if (!c.proc.empty()) {
            EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(c.proc) || end(); }));
            EXPECT_FALSE(end()) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            kill(pid, SIGTERM);
        }
        if (!WaitFor(end)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status)
            << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                    : "status " + std::to_string(WEXITSTATUS(status)));
        if (mutex)
            CloseHandle(mutex);
    }
}

// With the instance lock held and the first instance out of reach, a second
// start ends with a line saying why (stderr and trace) and a non-zero status.
TEST_F(VelkaGUIProgramTest, SecondStartThatCanWakeNothingSaysWhy)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD5}");
    ASSERT_TRUE(mutex);
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    using Kind = velka::test::ProcFile;
    struct Case {
        const char* name;
        Kind kind;
        std::string file;
        std::string reason;
        const PrivateBus* on { nullptr }; // the start's bus, when not the test's
        Program* stopped { nullptr }; // the stand-in stopped for the case
    };
    // Stand-in first instances: on the test's bus, on one as strict as the
    // system bus with the programs' policy, and on one whose policy lets
    // names be owned but nothing be called.
    std::ofstream(dir.file("own-only.conf"))
        << "<busconfig><policy context=\"default\"><allow own_prefix=\"org.velka\"/></policy></busconfig>\n";
    PrivateBus strictBus(VELKA_BUS_POLICY);
    PrivateBus refusingBus(dir.file("own-only.conf"));
    ASSERT_TRUE(strictBus.ok() && refusingBus.ok());
    auto standIn = [&](const PrivateBus& on) {
        const ScopedEnv address { "DBUS_SESSION_BUS_ADDRESS", on.address() };
        auto first = std::make_unique<Program>(
            on.dir(), "first", std::vector<std::string> { Tool("velka-msg"), "window", "FIRST" });
        EXPECT_TRUE(first->WaitErr("ready", Limit())) << first->err();
        return first;
    };
    const auto first = standIn(bus), strictFirst = standIn(strictBus), refusedFirst = standIn(refusingBus);
    const std::string firstPid = std::to_string(first->pid()), strictPid = std::to_string(strictFirst->pid()),
                      refusedPid = std::to_string(refusedFirst->pid());
    const Case cases[] = {
        { "missing", Kind::kNone, "", "VelkaGUI.proc is missing" },
        { "fifo", Kind::kFifo, "", "VelkaGUI.proc is a FIFO" },
        { "folder", Kind::kFolder, "", "VelkaGUI.proc is a folder" },
        { "empty", Kind::kFile, "", "VelkaGUI.proc holds no process id" },
        { "dead pid", Kind::kFile, std::to_string(EndedPid()) + "\r\n", "is not running" },
        { "not the program", Kind::kFile, std::to_string(getpid()) + "\r\n", "has no window of the program" },
        { "stopped first", Kind::kFile, firstPid + "\r\n",
            "process " + firstPid + " (" + Folder("VelkaGUI.proc") + ") did not answer within 3 s", &bus, first.get() },
        { "stopped first, strict bus", Kind::kFile, strictPid + "\r\n",
            "process " + strictPid + " (" + Folder("VelkaGUI.proc") + ") did not answer within 3 s", &strictBus,
            strictFirst.get() },
        { "refused by the policy", Kind::kFile, refusedPid + "\r\n",
            "process " + refusedPid + " (" + Folder("VelkaGUI.proc")
                + ") cannot be asked: the message bus's policy refuses the question",
            &refusingBus },
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(velka::test::MakeProcFile(Folder("VelkaGUI.proc"), c.kind, c.file));
        const std::string tag = "second" + std::to_string(run++);
        ScopedEnv traced { "VELKA_TRACE", dir.file(tag + ".trace") };
        ScopedEnv address { "DBUS_SESSION_BUS_ADDRESS", (c.on ? c.on : &bus)->address() };
        if (c.stopped) {
            ASSERT_TRUE(StopProcess(c.stopped->pid()));
        }
        Program second(bus.dir(), tag, { Tool("VelkaGUI") });
        EXPECT_EQ(second.Wait(Limit()), 3);
        if (c.stopped) {
            ASSERT_EQ(kill(c.stopped->pid(), SIGCONT), 0);
        }
        for (const std::string& text : { second.err(), ReadFileBytes(dir.file(tag + ".trace")) }) {
            const auto at = text.find("VelkaGUI : another instance is running but cannot be woken: ");
            ASSERT_NE(at, std::string::npos) << text;
            EXPECT_EQ(text.find("cannot be woken", text.find("cannot be woken") + 1), std::string::npos) << text;
            EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        }
    }
    CloseHandle(mutex);
}

}
