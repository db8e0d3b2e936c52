// run-main.sh and run-velkagui.sh on this build's programs, each in a scratch
// tree of its own: a job whose program or simulator ends, or that is
// interrupted (a closed terminal too), ends with its reason as the last line
// and leaves no process behind nor anything in $TMPDIR, a firmware download
// under way first ended (a second signal ends it at once); a second run of a
// job refuses while the first lives; a job runs from a deep checkout, with
// any $TMPDIR, in a window where there is a display, through a pipe whose
// reader goes away and on a `stty tostop` terminal; its build, steps and
// all, is ended by a signal or a reader gone away and leaves the build lock
// to the next; a job killed unseen leaves nothing running (its build holds
// the lock until it has ended); the scripts' waits live through a storm of
// signals.
#include "tests/support/GroupLeader.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XRelay.h"
#include "tests/support/XServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velka::test::Output;
using namespace std::chrono_literals;

// On a loaded machine many such jobs run side by side: each case's waits
// share half of its TIMEOUT of 300 s (CMakeLists.txt).
[[maybe_unused]] const bool kBudgetSet = (velka::test::SetCaseBudget(150s), true);
constexpr auto kStateLimit = 150s;

struct Running {
    pid_t pid;
    std::string name;
};

std::vector<Running> ProcessesOf(const fs::path& root);

// A copy of the scripts and their scenarios; build/bin is this build's
// (unless `bin` is false), and tmp/ a $TMPDIR of the tree's own. A `length`
// gives the copy's folder a path that long (a deep checkout).
class Tree {
public:
    explicit Tree(std::size_t length = 0, bool bin = true)
    {
        std::random_device random;
        // Short: the job's sockets sit a few folders below it.
        char name[16];
        std::snprintf(name, sizeof name, "vs-%08x", random());
        m_top = fs::temp_directory_path() / name;
        m_root = m_top;
        if (length > m_root.string().size() + 1)
            m_root /= std::string(length - m_root.string().size() - 1, 'd');
        fs::create_directories(m_root / "tools" / "velka-sim");
        fs::create_directories(m_root / "build");
        const fs::path source = VELKA_SOURCE_DIR;
        for (const char* file : { "run-main.sh", "run-velkagui.sh", "tools/run-setup.sh", "tools/run-ending.sh",
                 "tools/build-lock.sh", "tools/apart.sh", "tools/compiler-cache.sh" }) {
            if (fs::exists(source / file))
                fs::copy_file(source / file, m_root / file);
        }
        for (const auto& entry : fs::directory_iterator(source / "tools" / "velka-sim")) {
            if (entry.path().extension() == ".scn")
                fs::copy_file(entry.path(), m_root / "tools" / "velka-sim" / entry.path().filename());
        }
        if (bin)
            fs::create_directory_symlink(VELKA_BIN_DIR, m_root / "build" / "bin");
        fs::create_directory(Temp());
    }
    ~Tree()
    {
        // What a failed case left running from it (a driver's stand-ins).
        for (const Running& p : ProcessesOf(m_top))
            kill(p.pid, SIGKILL);
        std::error_code ignored;
        fs::remove_all(m_top, ignored);
    }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    const fs::path& root() const { return m_root; }
    // The jobs' $TMPDIR, short whatever the checkout's length.
    fs::path Temp() const { return m_top / "tmp"; }
    // The job's folder, e.g. build/run-main.
    fs::path Job(const std::string& script) const { return m_root / "build" / fs::path(script).stem(); }
    fs::path BuildLock() const { return m_root / "build" / ".build.lock"; }

    // A project for the job's own build in place of the checkout's: its
    // set-up does nothing and its velka_main_job runs each of `steps` (sh)
    // in the tree, side by side, all failing when they hold the build lock.
    void StandInBuild(const std::vector<std::string>& steps) const
    {
        velka::test::WriteFileBytes(m_root / "holds-lock.sh",
            "for fd in /proc/$$/fd/*; do\n"
            "    [ \"$(readlink \"$fd\")\" != '"
                + BuildLock().string()
                + "' ] || { echo \"$1 holds the build lock\" >&2; exit 9; }\n"
                  "done\n");
        velka::test::WriteFileBytes(m_root / "tools" / "setup-deps.sh", "sh \"${0%/*}/../holds-lock.sh\" setup-deps\n");
        fs::permissions(m_root / "tools" / "setup-deps.sh", fs::perms::owner_exec, fs::perm_options::add);
        std::string project = "cmake_minimum_required(VERSION 3.25)\nproject(stand_in NONE)\n"
                              "add_custom_target(velka_main_job ALL)\n";
        for (std::size_t n = 0; n < steps.size(); ++n) {
            const std::string step = "step-" + std::to_string(n + 1);
            velka::test::WriteFileBytes(m_root / (step + ".sh"), "set -e\nsh holds-lock.sh \"the build\"\n" + steps[n]);
            project += "add_custom_target(" + step + " COMMAND sh " + step
                + ".sh WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})\nadd_dependencies(velka_main_job " + step + ")\n";
        }
        velka::test::WriteFileBytes(m_root / "CMakeLists.txt", project);
        velka::test::WriteFileBytes(m_root / "CMakePresets.json",
            R"({ "version": 6, "configurePresets": [ { "name": "release", "generator": "Ninja",)"
            R"( "binaryDir": "${sourceDir}/build" } ],)"
            R"( "buildPresets": [ { "name": "release", "configurePreset": "release" } ] })");
    }

private:
    fs::path m_top;
    fs::path m_root;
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

// The process of the tree running `name`; 0 when none is.
pid_t ProcessOf(const fs::path& root, const std::string& name)
{
    for (const Running& p : ProcessesOf(root)) {
        if (p.name == name)
            return p.pid;
    }
    return 0;
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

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
// own (as a terminal runs it), with VELKA_NO_BUILD=1, the tree's $TMPDIR and
// `settings` in the test's environment less what would point the job
// elsewhere.
class Script {
public:
    Script(const Tree& tree, const std::string& script, std::vector<std::string> settings = {},
        Output output = Output::Log)
        : m_tree(tree)
        , m_temp(tree.Temp())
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
        for (const auto& [name, value] : { std::pair { "VELKA_NO_BUILD=", "1" }, { "TMPDIR=", m_temp.c_str() } }) {
            const auto own = std::find_if(
                settings.begin(), settings.end(), [&](const std::string& s) { return StartsWith(s, name); });
            if (own == settings.end())
                settings.push_back(name + std::string(value));
        }
        for (const std::string& setting : settings) {
            if (StartsWith(setting, "TMPDIR="))
                m_temp = fs::absolute(setting.substr(7)); // from here, as the script is started
        }
        environment.insert(environment.end(), settings.begin(), settings.end());
        std::vector<char*> envp;
        for (std::string& e : environment)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        m_pid = velka::test::SpawnCommand(
            { "/bin/bash", (tree.root() / script).string() }, m_log, envp.data(), output, m_copy);
        EXPECT_GT(m_pid, 0);
    }
    ~Script()
    {
        m_copy.reset();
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

    // The reader of its output goes away, as `tee` does on Ctrl-C.
    void CloseReader() { m_copy->Close(); }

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
            ADD_FAILURE() << "the script still runs at the end of the case's time:\n" << Where();
        // What it left on its terminal or in its pipe is in the log.
        if (m_copy && m_status)
            velka::test::WaitUntil([&] { return m_copy->Drained(); }, 5s);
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
            if (close == std::string::npos || close + 4 > stat.size())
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

    // Success when the job left nothing in its $TMPDIR; else what it left.
    ::testing::AssertionResult LeftNothingInTemp() const
    {
        auto failure = ::testing::AssertionFailure() << "left in " << m_temp << ":";
        bool left = false;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(m_temp, error)) {
            if (StartsWith(entry.path().filename().string(), "velka-")) {
                failure << " " << entry.path().filename();
                left = true;
            }
        }
        return left ? failure : ::testing::AssertionSuccess();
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
    fs::path m_temp;
    fs::path m_log;
    pid_t m_pid { -1 };
    std::optional<int> m_status;
    std::unique_ptr<velka::test::OutputCopy> m_copy;
};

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
    // Held once it shows so: a stop not yet taken holds nothing.
    ASSERT_TRUE(velka::test::StopProcess(script.pid()));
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
// SIGQUIT as a terminal sends them (Ctrl-C, closing, Ctrl-\), and a `second`
// one once it says it waits for the program to end; or (no signal) the job
// ends by itself.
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
    int second = 0;
    const char* untraced = nullptr; // and what it does not hold
    bool readerGone = false; // the reader of its output goes away first
    const char* said = nullptr; // what its output (both) holds, if anything
};

// Sends `signal` as a terminal does, or (SIGTERM) as kill does.
void Interrupt(pid_t script, int signal) { kill(signal == SIGTERM ? script : -script, signal); }

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class ScriptEnding : public ::testing::TestWithParam<Ending> { };

TEST_P(ScriptEnding, EndsWithItsReasonLastAndNothingLeft)
{
    const Ending& e = GetParam();
    Tree tree;
    Script script(tree, e.script, e.settings, e.readerGone ? Output::Pipe : Output::Log);
    const fs::path job = tree.Job(e.script);
    ASSERT_TRUE(script.WaitFor([&] { return fs::exists(job / "snapshots" / e.snapshot); })) << script.Output();

    // The job's programs run apart: each leads a process group of its own in
    // the script's session (a session of its own is scheduled as a group of
    // its own, and starved on busy cores). Looked at mid-drive with the script
    // held, so that the job cannot end them under the look; one that ended
    // between the listing and the look all the same has neither (no such
    // process), and is not counted.
    // Held once it shows so: a stop not yet taken holds nothing.
    ASSERT_TRUE(velka::test::StopProcess(script.pid()));
    int programs = 0;
    for (const auto& p : ProcessesOf(tree.root())) {
        if (p.name == "Tavrin" || p.name == "VelkaGUI" || p.name == "velka-sim") {
            const pid_t group = getpgid(p.pid);
            const pid_t session = group < 0 ? -1 : getsid(p.pid);
            if (session < 0 && errno == ESRCH)
                continue;
            ++programs;
            EXPECT_EQ(group, p.pid) << p.name;
            EXPECT_EQ(session, getsid(script.pid())) << p.name;
        }
    }
    kill(script.pid(), SIGCONT);
    EXPECT_EQ(programs, 2) << "the program and velka-sim";

    if (e.update != Update::None) {
        if (e.update == Update::Large)
            velka::test::WriteFileBytes(job / "bin" / "NW01-CAN-A-V15.bin", std::string(100000, 'V'));
        else
            fs::create_directory(job / "received.bin"); // no file can replace a folder
        // A large one is cut short under way; an unstored one has ended.
        StartUpdate(script, job, e.update == Update::Large ? "firmware information:" : "firmware end:");
    }

    std::size_t snapshots = Snapshots(job);
    if (e.readerGone)
        script.CloseReader();
    if (e.program) {
        const pid_t pid = ProcessOf(tree.root(), e.program);
        ASSERT_GT(pid, 0) << e.program;
        kill(pid, e.signal);
        snapshots = Snapshots(job);
    } else if (e.signal) {
        Interrupt(script.pid(), e.signal);
    }
    if (e.second) {
        ASSERT_TRUE(script.WaitFor([&] { return script.Output().find(": waiting for ") != std::string::npos; }))
            << script.Output() << "trace:\n"
            << velka::test::ReadFileBytes(job / "trace.log");
        Interrupt(script.pid(), e.second);
    }
    EXPECT_EQ(script.Wait(), e.status) << script.Output();
    EXPECT_TRUE(StartsWith(script.LastLine(), e.reason)) << script.LastLine();
    if (e.mentions) {
        EXPECT_NE(script.LastLine().find(e.mentions), std::string::npos) << script.LastLine();
    }
    if (e.traced) {
        EXPECT_NE(velka::test::ReadFileBytes(job / "trace.log").find(e.traced), std::string::npos) << e.traced;
    }
    if (e.untraced) {
        EXPECT_EQ(velka::test::ReadFileBytes(job / "trace.log").find(e.untraced), std::string::npos) << e.untraced;
    }
    if (e.said) {
        EXPECT_NE(script.Output().find(e.said), std::string::npos) << e.said << "\n" << script.Output();
    }
    // Nothing more from a job that cannot go on: at most the snapshot under way.
    if (e.signal) {
        EXPECT_LE(Snapshots(job), snapshots + 1);
    }
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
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
        // The second signal ends Tavrin at once, its download cut short.
        Ending { "TerminatedTwiceInADownload", "run-main.sh", {}, "screen-09.png", Update::Large, nullptr, SIGTERM, 143,
            "run-main: FAILED: interrupted by SIGTERM", nullptr, nullptr, SIGINT,
            "SYSCTRL_DLG : F/W 업데이트를 무사히 마쳤습니다." },
        Ending { "FirmwareNotStored", "run-main.sh", {}, "screen-09.png", Update::Unstored, nullptr, 0, 1,
            "run-main: FAILED: the firmware download left the module without a complete copy: ", "not stored in",
            nullptr },
        // `./run-main.sh | tee run.log` and Ctrl-C, which ends tee too: the
        // clean-up's lines are lost, the download is not, and the line that
        // says why the job waits reaches the terminal as the reason does.
        Ending { "CtrlCInADownloadWithItsReaderGone", "run-main.sh", {}, "screen-09.png", Update::Large, nullptr,
            SIGINT, 130, "run-main: FAILED: interrupted by SIGINT", nullptr,
            "SYSCTRL_DLG : F/W 업데이트를 무사히 마쳤습니다.", 0, nullptr, true,
            "a firmware download under way ends first" },
        // `./run-velkagui.sh | head -3`: its next line ends it.
        Ending { "VelkaGUIWithItsReaderGone", "run-velkagui.sh", {}, "screen-02.png", Update::None, nullptr, 0, 141,
            "run-velkagui: FAILED: interrupted by SIGPIPE", nullptr, nullptr, 0, nullptr, true }),
    velka::test::ParamName());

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
    EXPECT_TRUE(first.LeftNothingInTemp());
    EXPECT_TRUE(second.LeftNothingInTemp());
}

// Runs to their end: VelkaGUI's lists only its own registry key and its
// trace no bus that went first; a window asked for where there is no display
// gives the headless run, with the trace off too, and so does one whose
// display is lost while the window is made, or lost or silent after SDL's
// window is made and before it has shown the program's; a checkout whose path is
// far longer than a socket path may be runs as any other, and so does a job
// whose $TMPDIR holds what a D-Bus address escapes, or is relative.
struct Finished {
    const char* name;
    const char* script;
    std::vector<std::string> settings;
    std::vector<std::string> said;
    std::vector<std::string> unsaid;
    const char* traced; // once
    std::size_t snapshots;
    std::size_t checkout; // the length of the checkout's path, if it matters
    const char* temp = nullptr; // a $TMPDIR of this name in the tree's, if any
    bool relative = false; // given relative to where the job starts
    // The job's DISPLAY, when not 0: one whose connection is cut after so
    // many bytes from its server.
    std::size_t cutAfter = 0;
    // The job's DISPLAY: one whose connection is cut as SDL's first frame begins.
    bool cutAtTheFirstFrame = false;
    // The job's DISPLAY: one that passes nothing more from then on.
    bool silentAtTheFirstFrame = false;
};

void PrintTo(const Finished& f, std::ostream* out) { *out << f.name; }

class ScriptFinished : public ::testing::TestWithParam<Finished> { };

TEST_P(ScriptFinished, EndsGreenAndLeavesNothing)
{
    const Finished& f = GetParam();
    Tree tree(f.checkout);
    std::vector<std::string> settings = f.settings;
    if (f.temp) {
        const fs::path temp = tree.Temp() / f.temp;
        fs::create_directory(temp);
        settings.push_back("TMPDIR=" + (f.relative ? fs::relative(temp) : temp).string());
    }
    std::optional<velka::test::XServer> x;
    std::optional<velka::test::XRelay> relay;
    if (f.cutAfter || f.cutAtTheFirstFrame || f.silentAtTheFirstFrame) {
        if (!velka::test::XServer::Installed())
            GTEST_SKIP() << "no Xvfb (tools/setup-deps.sh installs it)";
        ASSERT_GE(x.emplace().display(), 0);
        const std::size_t cutAfter = f.cutAfter ? f.cutAfter : SIZE_MAX;
        ASSERT_GE(relay.emplace(velka::test::XRelay::Mode::Relay, x->display(), cutAfter).display(), 0);
        if (f.cutAtTheFirstFrame)
            relay->CutAtTheFirstFrame();
        if (f.silentAtTheFirstFrame)
            relay->SilentAtTheFirstFrame();
        settings.push_back("DISPLAY=" + relay->name());
    }
    Script script(tree, f.script, settings);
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
    EXPECT_TRUE(script.LeftNothingInTemp());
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
        Finished { "TavrinWithADisplayLostWhileOpening", "run-main.sh", { "VELKA_DISPLAY=sdl" },
            { "run-main: no display here: headless instead" }, { "FAILED", "window is up" },
            "no SDL display (lost the X display :", 16, 0, nullptr, false, 19000 },
        Finished { "TavrinWithADisplayLostOnceOpened", "run-main.sh", { "VELKA_DISPLAY=sdl" },
            { "run-main: no display here: headless instead" }, { "FAILED", "window is up" },
            "no SDL display (lost the X display :", 16, 0, nullptr, false, 0, true },
        Finished { "VelkaGUIWithADisplayLostOnceOpened", "run-velkagui.sh", { "VELKA_DISPLAY=sdl" },
            { "run-velkagui: no display here: headless instead" }, { "FAILED", "window is up" },
            "no SDL display (lost the X display :", 18, 0, nullptr, false, 0, true },
        Finished { "TavrinWithADisplaySilentFromItsFirstFrame", "run-main.sh", { "VELKA_DISPLAY=sdl" },
            { "run-main: no display here: headless instead" }, { "FAILED", "window is up" }, " gave no answer within ",
            16, 0, nullptr, false, 0, false, true },
        Finished { "VelkaGUIWithADisplaySilentFromItsFirstFrame", "run-velkagui.sh", { "VELKA_DISPLAY=sdl" },
            { "run-velkagui: no display here: headless instead" }, { "FAILED", "window is up" },
            " gave no answer within ", 18, 0, nullptr, false, 0, false, true },
        Finished { "TavrinFromADeepCheckout", "run-main.sh", {}, { "run-main: snapshots in " }, { "FAILED" }, nullptr,
            16, 150 },
        Finished { "TavrinWithBlanksAndCommasInTemp", "run-main.sh", {}, { "run-main: snapshots in " }, { "FAILED" },
            nullptr, 16, 0, "a b,c=d;e" },
        Finished { "VelkaGUIWithAKoreanTemp", "run-velkagui.sh", {}, { "run-velkagui: snapshots in " }, { "FAILED" },
            nullptr, 18, 0, "\xec\x9e\x84\xec\x8b\x9c" },
        Finished { "TavrinWithARelativeTemp", "run-main.sh", {}, { "run-main: snapshots in " }, { "FAILED" }, nullptr,
            16, 0, "relative", true },
        Finished { "VelkaGUIWithARelativeTemp", "run-velkagui.sh", {}, { "run-velkagui: snapshots in " }, { "FAILED" },
            nullptr, 18, 0, "relative", true }),
    velka::test::ParamName());

// A job's arguments are answered before anything starts: --help with its
// usage, anything but run-velkagui.sh's --download [FAULT] refused with it,
// and a FAULT that the built velka-sim does not take too.
struct Arguments {
    const char* name;
    const char* script;
    std::vector<std::string> arguments;
    int status;
    const char* said;
    bool built = false; // build/bin is this build's
};

void PrintTo(const Arguments& a, std::ostream* out) { *out << a.name; }

class JobArguments : public ::testing::TestWithParam<Arguments> { };

TEST_P(JobArguments, AreAnsweredBeforeAnythingStarts)
{
    const Arguments& a = GetParam();
    Tree tree(0, a.built);
    std::string command = "VELKA_NO_BUILD=1 bash '" + (tree.root() / a.script).string() + "'";
    for (const std::string& argument : a.arguments)
        command += " '" + argument + "'";
    const int status = std::system((command + " >'" + (tree.root() / "out.log").string() + "' 2>&1").c_str());
    const std::string output = velka::test::ReadFileBytes(tree.root() / "out.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == a.status) << output;
    EXPECT_NE(output.find(a.said), std::string::npos) << output;
    EXPECT_NE(output.find("usage:"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(tree.Job(a.script))) << output;
    EXPECT_FALSE(fs::exists(tree.root() / "build" / (fs::path(a.script).stem().string() + ".lock"))) << output;
}

INSTANTIATE_TEST_SUITE_P(RunScripts, JobArguments,
    ::testing::Values(Arguments { "MainHelp", "run-main.sh", { "--help" }, 0, "./run-main.sh" },
        Arguments { "MainTypo", "run-main.sh", { "--hlep" }, 2, "run-main: unknown argument: --hlep" },
        Arguments { "VelkaGUIHelp", "run-velkagui.sh", { "-h" }, 0, "--download [FAULT]" },
        Arguments { "VelkaGUIOneTooMany", "run-velkagui.sh", { "--download", "data 3 lost always", "now" }, 2,
            "run-velkagui: unknown argument: now" },
        Arguments { "VelkaGUIDownloadHelp", "run-velkagui.sh", { "--download", "--help" }, 0, "--download [FAULT]" },
        Arguments { "VelkaGUIDownloadTypo", "run-velkagui.sh", { "--download", "--hlep" }, 2,
            "run-velkagui: unknown argument: --hlep" },
        Arguments { "VelkaGUIABadFault", "run-velkagui.sh", { "--download", "data 3 lots" }, 2,
            "velka-sim: --fault \"data 3 lots\": unknown fault \"lots\"", true }),
    velka::test::ParamName());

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
    EXPECT_TRUE(script.LeftNothingInTemp());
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
    EXPECT_TRUE(script.LeftNothingInTemp());
}

// With VELKA_NO_BUILD=1 and nothing built, the reason names what is missing.
TEST(RunScripts, AMissingBuildIsNamed)
{
    Tree tree(0, false);
    Script script(tree, "run-main.sh");
    EXPECT_EQ(script.Wait(), 1) << script.Output();
    EXPECT_TRUE(StartsWith(script.LastLine(), "run-main: FAILED: no build/bin/Tavrin: build first"))
        << script.LastLine();
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

// A job that builds waits while another build of the checkout holds
// build/.build.lock, saying so, and a signal ends that wait.
TEST(RunScripts, ABuildWaitsForAnotherAndEndsOnASignal)
{
    Tree tree;
    const int lock = open((tree.root() / "build" / ".build.lock").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    Script script(tree, "run-main.sh", { "VELKA_NO_BUILD=0" });
    EXPECT_TRUE(script.WaitFor([&] {
        return script.Output().find("run-main: waiting for another build of this checkout to end") != std::string::npos;
    })) << script.Output();
    Interrupt(script.pid(), SIGINT);
    EXPECT_EQ(script.Wait(), 130) << script.Output();
    EXPECT_EQ(script.LastLine(), "run-main: FAILED: interrupted by SIGINT");
    close(lock);
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

// Success when no process of the tree holds the build lock and it can be
// taken; else who holds it.
::testing::AssertionResult NobodyHoldsTheBuildLock(const Tree& tree)
{
    auto failure = ::testing::AssertionFailure() << "build/.build.lock held by:";
    bool held = false;
    for (const Running& p : ProcessesOf(tree.root())) {
        std::error_code error;
        for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(p.pid) + "/fd", error)) {
            std::error_code ignored;
            if (fs::read_symlink(fd.path(), ignored) == tree.BuildLock()) {
                failure << " " << p.name << " (" << p.pid << ")";
                held = true;
            }
        }
    }
    const int lock = open(tree.BuildLock().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0 || flock(lock, LOCK_EX | LOCK_NB) != 0) {
        failure << " (it cannot be taken)";
        held = true;
    }
    if (lock >= 0)
        close(lock);
    return held ? failure : ::testing::AssertionSuccess();
}

// A job's build (a stand-in project's) is ended by a signal within seconds,
// as everything else it started, and lets go of the build lock.
TEST(RunScripts, ASignalEndsTheBuild)
{
    Tree tree;
    tree.StandInBuild({ "touch building\nexec sleep 1000\n" });
    Script script(tree, "run-main.sh", { "VELKA_NO_BUILD=0" });
    ASSERT_TRUE(script.WaitFor([&] { return fs::exists(tree.root() / "building"); })) << script.Output();
    // A build folder without build.ninja yet: cmake says nothing for a while.
    EXPECT_NE(script.Output().find("run-main: configuring the build in build/"), std::string::npos) << script.Output();
    kill(script.pid(), SIGTERM);
    EXPECT_EQ(script.Wait(), 143) << script.Output();
    EXPECT_EQ(script.LastLine(), "run-main: FAILED: interrupted by SIGTERM");
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(NobodyHoldsTheBuildLock(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

// `./run-main.sh | head` during its build: once the reader has gone, the
// job's next line of the build ends it (141), and the build's steps end
// before it lets go of the build lock (ninja, writing there itself, died of
// SIGPIPE and left its steps running).
TEST(RunScripts, AReaderGoneEndsTheBuildsSteps)
{
    Tree tree;
    tree.StandInBuild(
        { "touch building\nexec sleep 1000\n", "touch waiting\nuntil [ -e late ]; do sleep 0.05; done\n" });
    Script script(tree, "run-main.sh", { "VELKA_NO_BUILD=0" }, Output::Pipe);
    ASSERT_TRUE(script.WaitFor([&] {
        return fs::exists(tree.root() / "building") && fs::exists(tree.root() / "waiting");
    })) << script.Output();
    script.CloseReader();
    // The second step ends: a line of the build's.
    velka::test::WriteFileBytes(tree.root() / "late", "");
    EXPECT_EQ(script.Wait(), 141) << script.Output();
    EXPECT_EQ(script.LastLine(), "run-main: FAILED: interrupted by SIGPIPE");
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(NobodyHoldsTheBuildLock(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

// A job's script killed unseen (SIGKILL) once a snapshot shows it under way,
// or during its build: all it started ends by the parent-death signal (the
// bus, the simulator, the program and a watcher; the build, whose ninja
// ends its steps first), and the build lock stays held until the build has
// ended (its step held stopped meanwhile).
struct Unseen {
    const char* name;
    const char* script;
    const char* snapshot; // none: killed in its build
};

void PrintTo(const Unseen& u, std::ostream* out) { *out << u.name; }

class ScriptKilledUnseen : public ::testing::TestWithParam<Unseen> { };

TEST_P(ScriptKilledUnseen, LeavesNothingRunning)
{
    const Unseen& u = GetParam();
    Tree tree;
    if (!u.snapshot)
        tree.StandInBuild({ "touch building\nexec sleep 1000\n" });
    Script script(tree, u.script, { u.snapshot ? "VELKA_NO_BUILD=1" : "VELKA_NO_BUILD=0" });
    const fs::path shown = u.snapshot ? tree.Job(u.script) / "snapshots" / u.snapshot : tree.root() / "building";
    ASSERT_TRUE(script.WaitFor([&] { return fs::exists(shown); })) << script.Output();
    // The step's process group (ninja's child and the sleep) is held
    // stopped: ninja waits for it to take its SIGTERM. Stopped before the
    // job is killed: a step yet to take the SIGSTOP when ninja's SIGTERM
    // comes takes that first and ends.
    pid_t step = 0;
    if (!u.snapshot) {
        // The step's sleep, not one of the script's own.
        const auto sleeper = [&] {
            for (const Running& p : ProcessesOf(tree.root())) {
                if (velka::test::ReadFileBytes("/proc/" + std::to_string(p.pid) + "/cmdline")
                    == std::string("sleep") + '\0' + "1000" + '\0')
                    return p.pid;
            }
            return 0;
        };
        ASSERT_TRUE(script.WaitFor([&] { return (step = sleeper()) > 0; }));
        step = getpgid(step);
        ASSERT_GT(step, 0);
        ASSERT_NE(step, getpgrp());
        ASSERT_NE(step, script.pid());
        ASSERT_TRUE(velka::test::StopGroup(step));
    }
    kill(script.pid(), SIGKILL);
    EXPECT_EQ(script.Wait(), 128 + SIGKILL);
    if (step > 0) {
        EXPECT_FALSE(NobodyHoldsTheBuildLock(tree)) << "the build lock is free while the build runs";
        kill(-step, SIGCONT);
    }
    EXPECT_TRUE(velka::test::WaitUntil([&] { return ProcessesOf(tree.root()).empty(); }, kStateLimit));
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(NobodyHoldsTheBuildLock(tree));
}

INSTANTIATE_TEST_SUITE_P(RunScripts, ScriptKilledUnseen,
    ::testing::Values(Unseen { "InItsBuild", "run-main.sh", nullptr },
        Unseen { "WhileTavrinRuns", "run-main.sh", "screen-02.png" },
        Unseen { "WhileVelkaGUIRuns", "run-velkagui.sh", "screen-02.png" }),
    velka::test::ParamName());

// On a `stty tostop` terminal a job's build, tools and programs go on
// writing there; its set-up, build and programs hold no build lock (a
// second build waits for none of them).
TEST(RunScripts, AJobOnAStoppingTerminalBuildsAndRuns)
{
    Tree tree;
    tree.StandInBuild({ "echo the stand-in built\n" });
    Script script(tree, "run-velkagui.sh", { "VELKA_NO_BUILD=0" }, Output::StoppingTerminal);
    const fs::path job = tree.Job("run-velkagui.sh");
    ASSERT_TRUE(script.WaitFor([&] { return fs::exists(job / "snapshots" / "screen-02.png"); })) << script.Output();
    EXPECT_TRUE(NobodyHoldsTheBuildLock(tree));
    EXPECT_EQ(script.Wait(), 0) << script.Output();
    const std::string output = script.Output();
    for (const char* said : { "the stand-in built", "run-velkagui: registry:", "HKEY_LOCAL_MACHINE\\SOFTWARE\\SORBEL",
             "run-velkagui: snapshots in " })
        EXPECT_NE(output.find(said), std::string::npos) << said << "\n" << output;
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

// What keeps a snapshot from coming in time on busy cores: the program
// stopped for a while (it misses velka-display's 5 s), or velka-display kept
// past its bound of 15 s (here a stand-in that hangs once), ended there by
// `timeout`'s SIGTERM, or by its SIGKILL 2 s later as one that got no turn
// to end (here it ignores SIGTERM). The job asks again and ends green.
struct Missed {
    const char* name;
    const char* hang; // the stand-in's, if the tool hangs
};

void PrintTo(const Missed& m, std::ostream* out) { *out << m.name; }

class SnapshotMissed : public ::testing::TestWithParam<Missed> { };

TEST_P(SnapshotMissed, IsAskedAgainAndTheJobEndsGreen)
{
    const Missed& m = GetParam();
    Tree tree(0, !m.hang);
    if (m.hang) {
        const fs::path bin = tree.root() / "build" / "bin";
        fs::copy(VELKA_BIN_DIR, bin, fs::copy_options::recursive);
        fs::rename(bin / "velka-display", bin / "velka-display.real");
        velka::test::WriteFileBytes(bin / "velka-display",
            std::string("#!/bin/sh\nif mkdir \"$0.hung\" 2>/dev/null; then ") + m.hang
                + "; fi\nexec \"$0.real\" \"$@\"\n");
        fs::permissions(bin / "velka-display", fs::perms::owner_exec, fs::perm_options::add);
    }
    Script script(tree, "run-main.sh");
    const fs::path job = tree.Job("run-main.sh");
    if (!m.hang) {
        ASSERT_TRUE(script.WaitFor([&] { return fs::exists(job / "snapshots" / "screen-02.png"); })) << script.Output();
        const pid_t tavrin = ProcessOf(tree.root(), "Tavrin");
        ASSERT_GT(tavrin, 0);
        ASSERT_EQ(kill(tavrin, SIGSTOP), 0);
        const bool askedAgain = script.WaitFor(
            [&] { return script.Output().find("did not answer in time; asking again") != std::string::npos; });
        kill(tavrin, SIGCONT);
        ASSERT_TRUE(askedAgain) << script.Output();
    }
    EXPECT_EQ(script.Wait(), 0) << script.Output();
    EXPECT_NE(script.Output().find("did not answer in time; asking again"), std::string::npos) << script.Output();
    EXPECT_EQ(Snapshots(job), 16u) << script.Output();
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

INSTANTIATE_TEST_SUITE_P(RunScripts, SnapshotMissed,
    ::testing::Values(Missed { "TavrinStopped", nullptr }, Missed { "ToolEndedAtItsBound", "exec sleep 1000" },
        Missed { "ToolKilledAtItsBound", "trap '' TERM; exec sleep 1000" }),
    velka::test::ParamName());

// Runs this folder's bash driver `name` on the tree with `argument`, as a
// process group of its own, its output in `log`.
pid_t StartDriver(const Tree& tree, const char* name, const fs::path& argument, const fs::path& log)
{
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(nullptr);
    return velka::test::SpawnGroupLeader({ "/bin/bash", fs::path(VELKA_SOURCE_DIR) / "tests/tools/run-scripts" / name,
                                             tree.root().string(), argument.string() },
        log, environment.data());
}

// The scripts' waits on processes as a job runs them, under a trapped signal
// every 2 ms: each one the shell takes while it reads a command substitution
// may be misread ("unexpected EOF while looking for matching `)'").
TEST(RunScripts, WaitsLiveThroughAStormOfSignals)
{
    Tree tree;
    const fs::path stop = tree.root() / "stop";
    const fs::path log = tree.root() / "storm.log";
    const pid_t driver = StartDriver(tree, "waits-under-signals.sh", stop, log);
    ASSERT_GT(driver, 0);
    int status = 0;
    const auto ended = [&] { return waitpid(driver, &status, WNOHANG) == driver; };
    bool gone = false;
    ASSERT_TRUE(
        velka::test::WaitUntil([&] { return fs::exists(stop.string() + ".ready") || (gone = ended()); }, kStateLimit))
        << velka::test::ReadFileBytes(log);
    // Today's waits failed within 20 to 900 signals.
    int sent = 0;
    for (; sent < 3000 && !gone; ++sent) {
        kill(driver, SIGUSR1);
        std::this_thread::sleep_for(2ms);
        gone = ended();
    }
    velka::test::WriteFileBytes(stop, "");
    if (!gone)
        waitpid(driver, &status, 0);
    const std::string output = velka::test::ReadFileBytes(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "after " << sent << " signals:\n" << output;
    EXPECT_TRUE(StartsWith(output, "waited through ")) << output;
    EXPECT_TRUE(NothingRunsFrom(tree));
}

// The same rule read off the scripts: from the jobs' set-up on (where they
// set their traps), no line but a comment holds a command substitution,
// `$(...)` or backquotes, or a process substitution; nor does any file they
// source, whose functions run under the traps (tools/compiler-cache.sh is
// sourced after they are set). The storm above catches one only by chance.
TEST(RunScripts, NoCommandSubstitutionOnceTheTrapsAreSet)
{
    const fs::path source = VELKA_SOURCE_DIR;
    std::vector<std::string> files { "run-main.sh", "run-velkagui.sh" };
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string file = files[f]; // a copy: the list grows
        EXPECT_TRUE(fs::is_regular_file(source / file)) << file;
        bool trapped = fs::path(file).parent_path() == "tools";
        int number = 0;
        std::string sourced; // the file a shellcheck directive names for the next line
        for (const std::string& line : velka::test::SplitLines(velka::test::ReadFileBytes(source / file))) {
            ++number;
            const std::size_t first = line.find_first_not_of(' ');
            if (first == std::string::npos)
                continue;
            if (line[first] == '#') {
                const std::string directive = "# shellcheck source=";
                if (line.compare(first, directive.size(), directive) == 0)
                    sourced = line.substr(first + directive.size());
                continue;
            }
            const std::string code = line.substr(0, line.find(" #"));
            const std::string where = file + ":" + std::to_string(number) + ": " + line;
            for (std::size_t at = code.find("$("); trapped && at != std::string::npos; at = code.find("$(", at + 2)) {
                EXPECT_EQ(code.compare(at, 3, "$(("), 0) << where;
            }
            if (trapped) {
                EXPECT_EQ(code.find('`'), std::string::npos) << where;
                EXPECT_EQ(code.find("<("), std::string::npos) << where;
            }
            trapped = trapped || code.find("velka_run_setup ") != std::string::npos;
            // `. FILE`: the directive's name, else the word itself.
            if (code.compare(first, 2, ". ") == 0 || code.compare(first, 7, "source ") == 0) {
                if (sourced.empty())
                    sourced = code.substr(code.find(' ', first) + 1);
                if (std::find(files.begin(), files.end(), sourced) == files.end())
                    files.push_back(sourced);
            }
            sourced.clear();
        }
    }
    for (const char* sourced : { "tools/run-setup.sh", "tools/run-ending.sh", "tools/build-lock.sh", "tools/apart.sh",
             "tools/compiler-cache.sh" })
        EXPECT_NE(std::find(files.begin(), files.end(), sourced), files.end()) << sourced << " was not read";
}

// A signal during the clean-up of a job that had not failed ends it with the
// signal's status and reason, as one before it does: the clean-up finishes
// whole first (a process of the job that takes its SIGTERM is ended after
// 3 s).
TEST(RunScripts, ASignalInTheCleanUpEndsTheJobAsBefore)
{
    Tree tree;
    const fs::path ending = tree.root() / "ending";
    const fs::path log = tree.root() / "ending.log";
    const pid_t driver = StartDriver(tree, "ends-under-a-signal.sh", ending, log);
    ASSERT_GT(driver, 0);
    int status = 0;
    bool reaped = false;
    const auto ended = [&] { return reaped || (reaped = waitpid(driver, &status, WNOHANG) == driver); };
    EXPECT_TRUE(velka::test::WaitUntil([&] { return fs::exists(ending) || ended(); }, kStateLimit))
        << velka::test::ReadFileBytes(log);
    Interrupt(driver, SIGINT);
    if (!ended())
        waitpid(driver, &status, 0);
    const std::string output = velka::test::ReadFileBytes(log);
    auto lines = velka::test::SplitLines(output);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << output;
    EXPECT_TRUE(!lines.empty() && lines.back() == "ends-under-a-signal: FAILED: interrupted by SIGINT") << output;
    EXPECT_TRUE(NothingRunsFrom(tree));
}

// Where there is a display, near or 50 ms away each way (its open takes
// seconds), the job waits on the program's window, whose closing ends it green.
struct WindowDisplay {
    const char* name;
    std::chrono::milliseconds delay; // each way; none: the server itself
};

void PrintTo(const WindowDisplay& d, std::ostream* out) { *out << d.name; }

class AWindow : public ::testing::TestWithParam<WindowDisplay> { };

TEST_P(AWindow, IsWaitedOnUntilClosed)
{
    if (!velka::test::XServer::Installed())
        GTEST_SKIP() << "no Xvfb (tools/setup-deps.sh installs it)";
    velka::test::XServer x;
    ASSERT_GE(x.display(), 0);
    std::optional<velka::test::XRelay> relay;
    if (GetParam().delay.count() > 0) {
        relay.emplace(velka::test::XRelay::Mode::Relay, x.display(), SIZE_MAX, GetParam().delay);
        ASSERT_GE(relay->display(), 0);
    }
    Tree tree;
    Script script(tree, "run-main.sh",
        { "VELKA_DISPLAY=sdl", "VELKA_TRACE=off", "DISPLAY=" + (relay ? relay->name() : x.name()) });
    ASSERT_TRUE(script.WaitFor([&] { return script.Output().find("window is up") != std::string::npos; }))
        << script.Output();
    const fs::path job = tree.Job("run-main.sh");
    std::string bus = velka::test::ReadFileBytes(job / "bus.address");
    bus.erase(bus.find_first_of("\r\n"));
    const std::string close = "DBUS_SESSION_BUS_ADDRESS='" + bus + "' " + (job / "bin" / "velka-msg").string()
        + " send VELKA WM_CLOSE 0 0 >/dev/null 2>&1";
    // Until it is taken: the window may not have its title on the bus yet.
    bool taken = false;
    EXPECT_TRUE(velka::test::WaitUntil(
        [&] {
            taken = taken || std::system(close.c_str()) == 0;
            if (!taken)
                std::this_thread::sleep_for(100ms);
            return taken || !script.Running();
        },
        kStateLimit));
    EXPECT_TRUE(taken) << script.Output();
    EXPECT_EQ(script.Wait(), 0) << script.Output();
    EXPECT_EQ(script.Output().find("headless instead"), std::string::npos) << script.Output();
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

INSTANTIATE_TEST_SUITE_P(RunScripts, AWindow,
    ::testing::Values(WindowDisplay { "Near", {} }, WindowDisplay { "FiftyMsAway", std::chrono::milliseconds(50) }),
    velka::test::ParamName());

// Runs this folder's bash driver `name` on the tree with `arguments`, as a
// process group of its own, its output where `output` says (errors in `log`).
pid_t StartDriver(const Tree& tree, const char* name, const std::vector<std::string>& arguments, const fs::path& log,
    Output output, std::unique_ptr<velka::test::OutputCopy>& copy)
{
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(nullptr);
    std::vector<std::string> command { "/bin/bash", fs::path(VELKA_SOURCE_DIR) / "tests/tools/run-scripts" / name,
        tree.root().string() };
    command.insert(command.end(), arguments.begin(), arguments.end());
    return velka::test::SpawnCommand(command, log, environment.data(), output, copy);
}

// A job whose program takes its time to stop (a stand-in that notes each
// SIGTERM) is ended: by its output's reader gone away (`./run-main.sh 2>&1 |
// head -n 4`) or by Ctrl-C, and then Ctrl-C once more. Only a signal a person
// sends makes the next one a second that ends the program at once: after a
// reader gone, that Ctrl-C is the first, and the program's own stop (a
// download under way) goes on. The line that says what the job waits for
// names a download only while velka-sim's log shows one under way.
struct ProgramStop {
    const char* name;
    bool download; // velka-sim's log shows one begun and not ended
    bool readerGone; // what begins the ending; else a Ctrl-C
    bool hurried; // the Ctrl-C after the wait line ends the program at once
    int status;
    const char* reason;
    const char* said; // the wait line
};

void PrintTo(const ProgramStop& p, std::ostream* out) { *out << p.name; }

class ProgramStopping : public ::testing::TestWithParam<ProgramStop> { };

TEST_P(ProgramStopping, ASecondSignalIsAPersonsSecond)
{
    const ProgramStop& p = GetParam();
    Tree tree;
    const fs::path folder = tree.root() / "stop";
    fs::create_directory(folder);
    const fs::path log = tree.root() / "stop.log";
    std::unique_ptr<velka::test::OutputCopy> copy;
    const pid_t driver = StartDriver(
        tree, "stops-a-program.sh", { folder.string(), p.download ? "download" : "none" }, log, Output::Pipe, copy);
    ASSERT_GT(driver, 0);
    int status = 0;
    bool reaped = false;
    const auto ended = [&] { return reaped || (reaped = waitpid(driver, &status, WNOHANG) == driver); };
    const auto seen = [&](const fs::path& file) {
        return velka::test::WaitUntil([&] { return fs::exists(file) || ended(); }, kStateLimit) && fs::exists(file);
    };
    ASSERT_TRUE(seen(folder / "ready")) << velka::test::ReadFileBytes(log);
    if (p.readerGone)
        copy->Close();
    else
        Interrupt(driver, SIGINT);
    EXPECT_TRUE(seen(folder / "term-1")) << velka::test::ReadFileBytes(log);
    const auto said = [&] { return velka::test::ReadFileBytes(log).find(": waiting for ") != std::string::npos; };
    EXPECT_TRUE(velka::test::WaitUntil([&] { return said() || ended(); }, kStateLimit) && said())
        << velka::test::ReadFileBytes(log);
    Interrupt(driver, SIGINT);
    if (!p.hurried) {
        // Once the script has taken the Ctrl-C (its trap noted it) and looked
        // again whether to hurry, the program may end.
        const auto looked = [&] {
            const std::string trace = velka::test::ReadFileBytes(folder / "xtrace");
            const std::size_t noted = trace.find("velka_late=INT:130\n");
            return noted != std::string::npos
                && (trace.find("-n '' ']'\n", noted) != std::string::npos
                    || trace.find("-n 1 ']'\n", noted) != std::string::npos);
        };
        EXPECT_TRUE(velka::test::WaitUntil([&] { return looked() || ended(); }, kStateLimit));
        velka::test::WriteFileBytes(folder / "go", "");
    }
    EXPECT_TRUE(velka::test::WaitUntil(ended, kStateLimit));
    const std::string output = velka::test::ReadFileBytes(log);
    auto lines = velka::test::SplitLines(output);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == p.status) << output;
    EXPECT_TRUE(!lines.empty() && lines.back() == p.reason) << output;
    EXPECT_EQ(fs::exists(folder / "term-2"), p.hurried) << output;
    std::string line;
    for (const std::string& l : lines) {
        if (l.find(": waiting for ") != std::string::npos)
            line = l;
    }
    EXPECT_NE(line.find(p.said), std::string::npos) << line;
    EXPECT_EQ(line.find("download") != std::string::npos, p.download) << line;
    EXPECT_TRUE(NothingRunsFrom(tree));
}

INSTANTIATE_TEST_SUITE_P(RunScripts, ProgramStopping,
    ::testing::Values(
        ProgramStop { "ReaderGoneThenCtrlC", true, true, false, 141, "stops-a-program: FAILED: interrupted by SIGPIPE",
            " to end: a firmware download under way ends first; two Ctrl-C or SIGTERM end it at once" },
        ProgramStop { "CtrlCTwice", true, false, true, 130, "stops-a-program: FAILED: interrupted by SIGINT",
            " to end: a firmware download under way ends first; a second Ctrl-C or SIGTERM ends it at once" },
        ProgramStop { "CtrlCTwiceWithoutADownload", false, false, true, 130,
            "stops-a-program: FAILED: interrupted by SIGINT", " to end; a second Ctrl-C or SIGTERM ends it at once" }),
    velka::test::ParamName());

// A job's wait for what must come is by the clock, not by rounds of its
// loop (each look here takes half a second), and says how long it waited.
TEST(RunScripts, AWaitInVainSaysItsTime)
{
    Tree tree;
    const fs::path log = tree.root() / "vain.log";
    std::unique_ptr<velka::test::OutputCopy> copy;
    const auto began = std::chrono::steady_clock::now();
    const fs::path looks = tree.root() / "looks";
    const pid_t driver = StartDriver(tree, "waits-in-vain.sh", { "2", looks.string() }, log, Output::Log, copy);
    ASSERT_GT(driver, 0);
    int status = 0;
    EXPECT_TRUE(velka::test::WaitUntil([&] { return waitpid(driver, &status, WNOHANG) == driver; }, kStateLimit));
    const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::string output = velka::test::ReadFileBytes(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    const std::string start = "waits-in-vain: FAILED: the stand-in never came within ";
    const std::size_t at = output.find(start);
    ASSERT_NE(at, std::string::npos) << output;
    const int said = std::atoi(output.c_str() + at + start.size());
    EXPECT_NE(output.find(" s\n", at), std::string::npos) << output;
    EXPECT_GE(said, 2) << output;
    // Said to the nearest second, of a time the test's own includes.
    EXPECT_LE(said, took + 0.5) << output;
    // Looks of 0.6 s fit 4 times in 2 s by the clock, fewer on a busy
    // machine; 2 s counted as rounds of the loop had been 20.
    const std::string looked = velka::test::ReadFileBytes(looks);
    EXPECT_GE(std::count(looked.begin(), looked.end(), '\n'), 1) << output;
    EXPECT_LE(std::count(looked.begin(), looked.end(), '\n'), 5) << output;
}

// A stand-in for the jobs' dbus-daemon, first on their PATH: `body`, then the
// real one (the PATH without the stand-ins' folder).
void StandInDbus(const Tree& tree, const std::string& body)
{
    const fs::path folder = tree.root() / "stand-ins";
    fs::create_directories(folder);
    velka::test::WriteFileBytes(
        folder / "dbus-daemon", "#!/bin/sh\n" + body + "\nPATH=${PATH#*:}\nexec dbus-daemon \"$@\"\n");
    fs::permissions(folder / "dbus-daemon", fs::perms::owner_exec, fs::perm_options::add);
}

std::string StandInPath(const Tree& tree)
{
    const char* path = std::getenv("PATH");
    return "PATH=" + (tree.root() / "stand-ins").string() + ":" + (path ? path : "/usr/bin:/bin");
}

// On a loaded machine the bus gave its address after seconds (the job's 5 s
// passed): a wait for what must come is long enough for that, and the job
// runs green.
TEST(RunScripts, ALateBusAddressIsWaitedFor)
{
    Tree tree;
    StandInDbus(tree, "sleep 6");
    Script script(tree, "run-main.sh", { StandInPath(tree) });
    EXPECT_EQ(script.Wait(), 0) << script.Output();
    EXPECT_EQ(Snapshots(tree.Job("run-main.sh")), 16u) << script.Output();
    EXPECT_TRUE(NothingRunsFrom(tree));
    EXPECT_TRUE(script.LeftNothingInTemp());
}

// A signal that comes as the job's socket folder is made, between its
// mkdir and the next line (a stand-in mkdir sends it to the script once it
// has made the folder), ends the job with its status and reason, and
// nothing of it is left in $TMPDIR.
class SignalAsTheSocketFolderIsMade : public ::testing::TestWithParam<int> { };

TEST_P(SignalAsTheSocketFolderIsMade, LeavesNothingInTemp)
{
    const int signal = GetParam();
    Tree tree;
    const fs::path folder = tree.root() / "stand-ins";
    fs::create_directories(folder);
    velka::test::WriteFileBytes(folder / "mkdir",
        "#!/bin/sh\nPATH=${PATH#*:}\nmkdir \"$@\" || exit\nfor last; do :; done\n"
        "case ${last##*/} in velka-run-main.*) kill -"
            + std::to_string(signal) + " \"$PPID\" ;; esac\n");
    fs::permissions(folder / "mkdir", fs::perms::owner_exec, fs::perm_options::add);
    Script script(tree, "run-main.sh", { StandInPath(tree) });
    EXPECT_EQ(script.Wait(), 128 + signal) << script.Output();
    EXPECT_EQ(script.LastLine(), std::string("run-main: FAILED: interrupted by SIG") + sigabbrev_np(signal));
    EXPECT_TRUE(script.LeftNothingInTemp());
    EXPECT_TRUE(NothingRunsFrom(tree));
}

INSTANTIATE_TEST_SUITE_P(RunScripts, SignalAsTheSocketFolderIsMade, ::testing::Values(SIGTERM, SIGINT),
    [](const ::testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// The socket folder of a job killed unseen (SIGKILL) stays, and goes at the
// job's next start; a folder whose holder still runs, and one without a
// holder (being made), stay.
TEST(RunScripts, AKilledJobsSocketFolderGoesAtTheNextStart)
{
    Tree tree;
    StandInDbus(tree, "exec sleep 1000"); // no address: the job waits
    const fs::path busPid = tree.Job("run-main.sh") / "bus.pid";
    const auto sockets = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(tree.Temp())) {
            if (StartsWith(entry.path().filename().string(), "velka-run-main."))
                found.push_back(entry.path());
        }
        return found;
    };
    fs::path killed;
    {
        Script first(tree, "run-main.sh", { StandInPath(tree) });
        ASSERT_TRUE(first.WaitFor([&] { return fs::exists(busPid); })) << first.Output();
        kill(first.pid(), SIGKILL);
        EXPECT_EQ(first.Wait(), 128 + SIGKILL);
        ASSERT_EQ(sockets().size(), 1u);
        killed = sockets().front();
    }
    EXPECT_TRUE(velka::test::WaitUntil([&] { return ProcessesOf(tree.root()).empty(); }, kStateLimit));
    // This test's process holds one; none holds the other.
    const fs::path held = tree.Temp() / "velka-run-main.00a0b1";
    const fs::path making = tree.Temp() / "velka-run-main.00a0b2";
    fs::create_directory(held);
    fs::create_directory(making);
    std::string stat = velka::test::ReadFileBytes("/proc/self/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int n = 0; n < 20; ++n)
        fields >> field;
    velka::test::WriteFileBytes(held / "holder", std::to_string(getpid()) + " " + field + "\n");

    fs::remove(busPid);
    Script second(tree, "run-main.sh", { StandInPath(tree) });
    ASSERT_TRUE(second.WaitFor([&] { return fs::exists(busPid); })) << second.Output();
    kill(second.pid(), SIGTERM);
    EXPECT_EQ(second.Wait(), 143) << second.Output();
    EXPECT_FALSE(fs::exists(killed)) << killed;
    EXPECT_TRUE(fs::exists(held));
    EXPECT_TRUE(fs::exists(making));
    fs::remove_all(held);
    fs::remove_all(making);
    EXPECT_TRUE(second.LeftNothingInTemp());
    EXPECT_TRUE(NothingRunsFrom(tree));
}

}
