// run-main.sh and run-velkagui.sh on this build's programs, each in a scratch
// tree of its own: a job whose program or simulator ends, or that is
// interrupted (a closed terminal too), ends with its reason as the last line
// and leaves no process behind, a firmware download under way first ended;
// a second run of a job refuses while the first lives; a job runs from a
// deep checkout.
#include "tests/support/GroupLeader.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Generous: on a loaded machine many such jobs run side by side.
constexpr auto kStateLimit = 120s;

// A copy of the scripts and their scenarios; build/bin is this build's. A
// `length` gives the copy's folder a path that long (a deep checkout).
class Tree {
public:
    explicit Tree(std::size_t length = 0)
    {
        std::random_device random;
        m_top = fs::temp_directory_path() / ("velka-scripts-" + std::to_string(random()));
        m_root = m_top;
        if (length > m_root.string().size() + 1)
            m_root /= std::string(length - m_root.string().size() - 1, 'd');
        fs::create_directories(m_root / "tools" / "velka-sim");
        fs::create_directories(m_root / "build");
        const fs::path source = VELKA_SOURCE_DIR;
        for (const char* file : { "run-main.sh", "run-velkagui.sh", "tools/run-setup.sh" })
            fs::copy_file(source / file, m_root / file);
        for (const auto& entry : fs::directory_iterator(source / "tools" / "velka-sim")) {
            if (entry.path().extension() == ".scn")
                fs::copy_file(entry.path(), m_root / "tools" / "velka-sim" / entry.path().filename());
        }
        fs::create_directory_symlink(VELKA_BIN_DIR, m_root / "build" / "bin");
    }
    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all(m_top, ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const fs::path& root() const { return m_root; }
    // The job's folder, e.g. build/run-main.
    fs::path Job(const std::string& script) const { return m_root / "build" / fs::path(script).stem(); }

private:
    fs::path m_top;
    fs::path m_root;
};

struct Running {
    pid_t pid;
    std::string name;
};

// Every process running from the tree: by its program file, its working
// folder or its command line (the bus names its socket there).
std::vector<Running> ProcessesOf(const fs::path& root)
{
    std::vector<Running> found;
    const std::string mark = root.string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code ignored;
        const std::string exe = fs::read_symlink(entry.path() / "exe", ignored).string();
        const std::string cwd = fs::read_symlink(entry.path() / "cwd", ignored).string();
        std::string cmdline = velka::test::ReadFileBytes(entry.path() / "cmdline");
        for (char& c : cmdline) {
            if (c == '\0')
                c = ' ';
        }
        if (exe.find(mark) != std::string::npos || cwd.find(mark) != std::string::npos
            || cmdline.find(mark) != std::string::npos)
            found.push_back({ std::stoi(name), fs::path(exe).filename().string() });
    }
    return found;
}

// Success when no process runs from the tree any more; else their names.
::testing::AssertionResult NothingRunsFrom(const Tree& tree)
{
    const std::vector<Running> left = ProcessesOf(tree.root());
    if (left.empty())
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "still running:";
    for (const Running& p : left)
        failure << " " << p.name << " (" << p.pid << ")";
    return failure;
}

// A script of the tree run by bash as the leader of a process group of its
// own (as a terminal runs it), with VELKA_NO_BUILD=1 and `settings` in the
// test's environment less what would point the job elsewhere.
class Script {
public:
    Script(const Tree& tree, const std::string& script, const std::vector<std::string>& settings = {})
        : m_tree(tree)
    {
        static int runs = 0;
        m_log = tree.root() / (fs::path(script).stem().string() + "-" + std::to_string(++runs) + ".log");
        static const char* const kDropped[] = { "DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "VELKA_TRACE=",
            "VELKA_DISPLAY=", "VELKA_DRIVE=", "VELKA_NO_BUILD=", "VELKA_ROOT=", "VELKA_REGISTRY=", "VELKA_SNAPSHOT=",
            "VELKA_COM4=", "DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=" };
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string setting = *e;
            bool dropped = false;
            for (const char* name : kDropped)
                dropped = dropped || setting.rfind(name, 0) == 0;
            for (const std::string& own : settings)
                dropped = dropped || setting.rfind(own.substr(0, own.find('=') + 1), 0) == 0;
            if (!dropped)
                environment.push_back(setting);
        }
        environment.emplace_back("VELKA_NO_BUILD=1");
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        m_pid = velka::test::SpawnGroupLeader({ "/bin/bash", (tree.root() / script).string() }, m_log, envp.data());
        EXPECT_GT(m_pid, 0);
    }
    ~Script()
    {
        if (!Running())
            return;
        kill(-m_pid, SIGKILL);
        for (const auto& p : ProcessesOf(m_tree.root()))
            kill(p.pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    pid_t pid() const { return m_pid; }

    bool Running()
    {
        int status = 0;
        if (m_status || m_pid <= 0)
            return false;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid)
            return true;
        m_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
        return false;
    }

    // True once `reached` holds; false when the script ended first or it
    // never did.
    bool WaitFor(const std::function<bool()>& reached)
    {
        return velka::test::WaitUntil([&] { return reached() || !Running(); }, kStateLimit) && reached();
    }

    // Its exit status as a shell gives it; -1 while it still runs, a failure
    // that says where it waits.
    int Wait()
    {
        if (!velka::test::WaitUntil([&] { return !Running(); }, kStateLimit))
            ADD_FAILURE() << "the script still runs after " << kStateLimit.count() << " s:\n" << Where();
        return m_status.value_or(-1);
    }

    // Where a script that does not end stands: its own state and what it
    // waits in, and each child's (an ended one still unreaped shows as Z).
    std::string Where() const
    {
        // "<pid> (<name>) <state>" and what it waits in; its parent's pid.
        const auto read = [](const fs::path& proc, pid_t* parent) {
            const std::string stat = velka::test::ReadFileBytes(proc / "stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos)
                return proc.filename().string() + " gone\n";
            std::istringstream(stat.substr(close + 4)) >> *parent;
            return stat.substr(0, close + 3) + " in " + velka::test::ReadFileBytes(proc / "wchan") + "\n";
        };
        pid_t parent = 0;
        std::string where = read("/proc/" + std::to_string(m_pid), &parent);
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            if (entry.path().filename().string().find_first_not_of("0123456789") != std::string::npos)
                continue;
            parent = 0;
            const std::string line = read(entry.path(), &parent);
            if (parent == m_pid)
                where += "  child " + line;
        }
        return where;
    }

    std::string Output() const { return velka::test::ReadFileBytes(m_log); }
    std::string LastLine() const
    {
        auto lines = velka::test::SplitLines(Output());
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        return lines.empty() ? std::string() : lines.back();
    }

private:
    const Tree& m_tree;
    fs::path m_log;
    pid_t m_pid { -1 };
    std::optional<int> m_status;
};

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::size_t Snapshots(const fs::path& job)
{
    std::error_code error;
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(job / "snapshots", error))
        ++count;
    return count;
}

// The firmware update of run-main.sh as its README starts it from another
// shell while the notice shows: the notice (touched until the system-control
// dialog, untitled at (0, 0), is there; before the notice a touch may find no
// window), then the dialog's update button. The script is held meanwhile,
// and until velka-sim logs `until`, so that the job neither ends under the
// touches nor asks a busy machine for snapshots during the download.
void StartUpdate(const Script& script, const fs::path& job, const std::string& until)
{
    std::string pid = velka::test::ReadFileBytes(job / "bin" / "Tavrin.proc");
    pid.erase(pid.find_first_of("\r\n"));
    const std::string display = "XDG_RUNTIME_DIR=" + fs::canonical(job / "runtime").string() + " "
        + (job / "bin" / "velka-display").string() + " --pid " + pid;
    const auto dialogShown = [&] {
        std::string list;
        if (FILE* out = popen((display + " list").c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, out))
                list += buffer;
            pclose(out);
        }
        return list.find(" 0 0 684 384 topmost \n") != std::string::npos;
    };
    kill(script.pid(), SIGSTOP);
    EXPECT_TRUE(velka::test::WaitUntil(
        [&] {
            // A touch that found a window is given its time: a second one
            // would land in the dialog.
            if (std::system((display + " touch 461 256 >/dev/null 2>&1").c_str()) == 0)
                return velka::test::WaitUntil(dialogShown, 10s);
            std::this_thread::sleep_for(100ms); // no window there yet
            return false;
        },
        kStateLimit));
    EXPECT_EQ(std::system((display + " touch 552 244 >/dev/null").c_str()), 0);
    EXPECT_TRUE(velka::test::WaitUntil(
        [&] { return velka::test::ReadFileBytes(job / "velka-sim.log").find(until) != std::string::npos; },
        kStateLimit));
    kill(script.pid(), SIGCONT);
}

// A firmware update started during the job: a large image, whose download
// is under way when the job is cut short, or one the module cannot store.
enum class Update { None, Large, Unstored };

// How a job is cut short once a snapshot shows it under way (and an update
// started, if any): a program of the job gets a signal, or (no program
// named) the script does, its whole process group for SIGINT, SIGHUP and
// SIGQUIT as a terminal sends them (Ctrl-C, closing, Ctrl-\); or (no signal)
// the job ends by itself.
struct Ending {
    const char* name;
    const char* script;
    std::vector<std::string> settings;
    const char* snapshot;
    Update update;
    const char* program;
    int signal;
    int status;
    const char* reason; // how the last line begins
    const char* mentions; // and what else it says, if anything
    const char* traced; // what the program's trace holds at the end, if anything
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class ScriptEnding : public ::testing::TestWithParam<Ending> { };

TEST_P(ScriptEnding, EndsWithItsReasonLastAndNothingLeft)
{
    const Ending& e = GetParam();
    Tree tree;
    Script script(tree, e.script, e.settings);
    const fs::path job = tree.Job(e.script);
    ASSERT_TRUE(script.WaitFor([&] { return fs::exists(job / "snapshots" / e.snapshot); })) << script.Output();
    if (e.update != Update::None) {
        if (e.update == Update::Large)
            velka::test::WriteFileBytes(job / "bin" / "NW01-CAN-A-V15.bin", std::string(100000, 'V'));
        else
            fs::create_directory(job / "received.bin"); // no file can replace a folder
        // A large one is cut short under way; an unstored one has ended.
        StartUpdate(script, job, e.update == Update::Large ? "firmware information:" : "firmware end:");
    }

    // The job's programs run apart: each leads a process group of its own in
    // the script's session (a session of its own is scheduled as a group of
    // its own, and starved on busy cores).
    for (const auto& p : ProcessesOf(tree.root())) {
        if (p.name == "Tavrin" || p.name == "VelkaGUI" || p.name == "velka-sim") {
            EXPECT_EQ(getpgid(p.pid), p.pid) << p.name;
            EXPECT_EQ(getsid(p.pid), getsid(script.pid())) << p.name;
        }
    }

    std::size_t snapshots = Snapshots(job);
    if (e.program) {
        bool found = false;
        for (const auto& p : ProcessesOf(tree.root())) {
            if (p.name == e.program) {
                found = true;
                kill(p.pid, e.signal);
            }
        }
        ASSERT_TRUE(found) << e.program;
        snapshots = Snapshots(job);
    } else if (e.signal) {
        kill(e.signal == SIGTERM ? script.pid() : -script.pid(), e.signal);
    }
    EXPECT_EQ(script.Wait(), e.status) << script.Output();
    EXPECT_TRUE(StartsWith(script.LastLine(), e.reason)) << script.LastLine();
    if (e.mentions) {
        EXPECT_NE(script.LastLine().find(e.mentions), std::string::npos) << script.LastLine();
    }
    if (e.traced) {
        EXPECT_NE(velka::test::ReadFileBytes(job / "trace.log").find(e.traced), std::string::npos) << e.traced;
    }
    // Nothing more from a job that cannot go on: at most the snapshot under way.
    if (e.signal) {
        EXPECT_LE(Snapshots(job), snapshots + 1);
    }
    EXPECT_TRUE(NothingRunsFrom(tree));
}

INSTANTIATE_TEST_SUITE_P(RunScripts, ScriptEnding,
    ::testing::Values(Ending { "TavrinKilled", "run-main.sh", {}, "screen-02.png", Update::None, "Tavrin", SIGKILL, 1,
                          "run-main: FAILED: Tavrin ended by itself with status 137", nullptr, nullptr },
        Ending { "VelkaGUIClosedByCtrlC", "run-velkagui.sh", {}, "screen-02.png", Update::None, "VelkaGUI", SIGINT, 1,
            "run-velkagui: FAILED: VelkaGUI ended by itself with status ", nullptr, nullptr },
        Ending { "TavrinStopped", "run-main.sh", {}, "screen-02.png", Update::None, "Tavrin", SIGSTOP, 1,
            "run-main: FAILED: no snapshot at second ", "answer", nullptr },
        Ending { "SimulatorKilledInTheDrive", "run-velkagui.sh", { "VELKA_DRIVE=1" }, "radio-fm.png", Update::None,
            "velka-sim", SIGKILL, 1, "run-velkagui: FAILED: velka-sim ended early with status 137", nullptr, nullptr },
        Ending { "CtrlC", "run-main.sh", {}, "screen-02.png", Update::None, nullptr, SIGINT, 130,
            "run-main: FAILED: interrupted by SIGINT", nullptr, nullptr },
        Ending { "Terminated", "run-velkagui.sh", {}, "screen-02.png", Update::None, nullptr, SIGTERM, 143,
            "run-velkagui: FAILED: interrupted by SIGTERM", nullptr, nullptr },
        Ending { "HungUp", "run-main.sh", {}, "screen-05.png", Update::None, nullptr, SIGHUP, 129,
            "run-main: FAILED: interrupted by SIGHUP", nullptr, nullptr },
        Ending { "VelkaGUIHungUp", "run-velkagui.sh", {}, "screen-06.png", Update::None, nullptr, SIGHUP, 129,
            "run-velkagui: FAILED: interrupted by SIGHUP", nullptr, nullptr },
        Ending { "VelkaGUIQuit", "run-velkagui.sh", {}, "screen-04.png", Update::None, nullptr, SIGQUIT, 131,
            "run-velkagui: FAILED: interrupted by SIGQUIT", nullptr, nullptr },
        Ending { "TerminatedInADownload", "run-main.sh", {}, "screen-09.png", Update::Large, nullptr, SIGTERM, 143,
            "run-main: FAILED: interrupted by SIGTERM", nullptr, "SYSCTRL_DLG : F/W 업데이트를 무사히 마쳤습니다." },
        Ending { "FirmwareNotStored", "run-main.sh", {}, "screen-09.png", Update::Unstored, nullptr, 0, 1,
            "run-main: FAILED: the firmware download left the module without a complete copy: ", "not stored in",
            nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

// A lock left by a run that has gone is taken over; a second run then
// refuses at once, naming the first, which goes on undisturbed.
TEST(RunScripts, ASecondRunRefusesNamingTheFirst)
{
    Tree tree;
    const fs::path lock = tree.root() / "build" / "run-main.lock";
    velka::test::WriteFileBytes(lock, std::to_string(velka::test::EndedPid()) + "\n");
    Script first(tree, "run-main.sh");
    const fs::path snapshots = tree.Job("run-main.sh") / "snapshots";
    ASSERT_TRUE(first.WaitFor([&] { return fs::exists(snapshots / "screen-01.png"); })) << first.Output();

    Script second(tree, "run-main.sh");
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.LastLine(),
        "run-main: FAILED: run-main is already running as process " + std::to_string(first.pid()) + " (lock "
            + lock.string() + ")");

    EXPECT_TRUE(first.WaitFor([&] { return fs::exists(snapshots / "screen-03.png"); })) << first.Output();
    kill(first.pid(), SIGTERM);
    EXPECT_EQ(first.Wait(), 143) << first.Output();
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_TRUE(NothingRunsFrom(tree));
}

// Runs to their end: VelkaGUI's lists only its own registry key and its
// trace no bus that went first; a window asked for where there is no display
// gives the headless run, with the trace off too; a checkout whose path is
// far longer than a socket path may be runs as any other.
struct Finished {
    const char* name;
    const char* script;
    std::vector<std::string> settings;
    std::vector<std::string> said;
    std::vector<std::string> unsaid;
    const char* traced; // once
    std::size_t snapshots;
    std::size_t checkout; // the length of the checkout's path, if it matters
};

void PrintTo(const Finished& f, std::ostream* out) { *out << f.name; }

class ScriptFinished : public ::testing::TestWithParam<Finished> { };

TEST_P(ScriptFinished, EndsGreenAndLeavesNothing)
{
    const Finished& f = GetParam();
    Tree tree(f.checkout);
    Script script(tree, f.script, f.settings);
    EXPECT_EQ(script.Wait(), 0) << script.Output();
    EXPECT_GE(tree.root().string().size(), f.checkout);
    const std::string output = script.Output();
    for (const std::string& text : f.said)
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    for (const std::string& text : f.unsaid)
        EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << output;
    const std::string trace = velka::test::ReadFileBytes(tree.Job(f.script) / "trace.log");
    EXPECT_EQ(trace.find("no message bus"), std::string::npos) << trace;
    if (f.traced) {
        const auto at = trace.find(f.traced);
        EXPECT_NE(at, std::string::npos) << f.traced;
        EXPECT_EQ(trace.find(f.traced, at + 1), std::string::npos) << f.traced;
    }
    EXPECT_EQ(Snapshots(tree.Job(f.script)), f.snapshots);
    EXPECT_TRUE(NothingRunsFrom(tree));
}

INSTANTIATE_TEST_SUITE_P(RunScripts, ScriptFinished,
    ::testing::Values(
        Finished { "VelkaGUI", "run-velkagui.sh", {},
            { "run-velkagui: registry:\nHKEY_LOCAL_MACHINE\\SOFTWARE\\SORBEL\n", "run-velkagui: snapshots in " },
            { "HKEY_USERS", "FAILED" }, nullptr, 18, 0 },
        Finished { "TavrinWithoutADisplay", "run-main.sh", { "VELKA_DISPLAY=sdl" },
            { "run-main: no display here: headless instead" }, { "FAILED" }, "running headless", 16, 0 },
        Finished { "TavrinWithoutADisplayOrTrace", "run-main.sh", { "VELKA_DISPLAY=sdl", "VELKA_TRACE=off" },
            { "run-main: no display here: headless instead" }, { "FAILED" }, nullptr, 16, 0 },
        Finished { "TavrinFromADeepCheckout", "run-main.sh", {}, { "run-main: snapshots in " }, { "FAILED" }, nullptr,
            16, 150 }),
    [](const auto& info) { return std::string(info.param.name); });

// A job that cannot start says why in its last line: a build folder it
// cannot write (for root, who writes any folder, a file in the folder's
// place), or a temp folder too deep for the sockets' folder.
TEST(RunScripts, AnUnwritableBuildFolderIsNamed)
{
    Tree tree;
    const fs::path build = tree.root() / "build";
    const bool root = geteuid() == 0;
    if (root) {
        fs::remove_all(build);
        velka::test::WriteFileBytes(build, "");
    } else {
        fs::permissions(
            build, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
    }
    Script script(tree, "run-main.sh");
    EXPECT_EQ(script.Wait(), 1) << script.Output();
    EXPECT_EQ(script.LastLine(),
        std::string("run-main: FAILED: cannot write build/run-main.lock: ")
            + (root ? "Not a directory" : "Permission denied"));
    fs::permissions(build, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(NothingRunsFrom(tree));
}

TEST(RunScripts, ASocketFolderTooLongIsNamed)
{
    Tree tree(150);
    Script script(tree, "run-main.sh", { "TMPDIR=" + tree.root().string() });
    EXPECT_EQ(script.Wait(), 1) << script.Output();
    EXPECT_TRUE(StartsWith(script.LastLine(), "run-main: FAILED: socket folder " + tree.root().string() + "/"))
        << script.LastLine();
    EXPECT_NE(script.LastLine().find("107 bytes"), std::string::npos) << script.LastLine();
    EXPECT_TRUE(NothingRunsFrom(tree));
}

}
