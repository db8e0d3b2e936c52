// The test command's own pieces on stand-ins in a scratch folder: its stages
// end with everything they started however the run ends (a reader of its
// output gone away too), and write to the terminal whatever its modes, the
// build stage too (tools/stages.sh, tools/build-lock.sh); every source in a batch is
// compiled alone where it leans on nothing before it, and a check that finds
// none fails (tools/compile-alone.sh on a small fake build folder); the
// command refuses what it does not know before it starts anything, and its
// tests' temp folder is in $TMPDIR and gone however it ends (run-tests.sh on
// a checkout of stand-ins).
#include "platform/process/Process.h"
#include "tests/support/GroupLeader.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using velka::test::Output;
using namespace std::chrono_literals;

// Generous: on a loaded machine many tests run side by side (the case's
// budget bounds its waits together).
constexpr auto kStateLimit = 120s;
const fs::path kSource = VELKA_SOURCE_DIR;
// What each stand-in stage's processes run, as /proc gives it.
const std::string kSleeper = std::string("sleep") + '\0' + "1000" + '\0';

// The processes working in `folder` (all a stand-in starts works there) and,
// of those, how many run `command` (its arguments NUL-separated).
std::vector<pid_t> ProcessesIn(const fs::path& folder, std::size_t* running = nullptr, const std::string& command = {})
{
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (name.find_first_not_of("0123456789") != std::string::npos
            || fs::read_symlink(entry.path() / "cwd", ignored) != folder)
            continue;
        found.push_back(std::stoi(name));
        if (running && velka::test::ReadFileBytes(entry.path() / "cmdline") == command)
            ++*running;
    }
    return found;
}

// Every process working in `folder` gone within the case's budget, as an
// ending leaves it; what is still there is ended, for the cases after.
void ExpectNothingLeftIn(const fs::path& folder)
{
    const bool nothingLeft
        = velka::test::WaitUntil([&] { return ProcessesIn(folder).empty(); }, velka::test::CaseBudgetLeft());
    EXPECT_TRUE(nothingLeft) << ProcessesIn(folder).size() << " processes left";
    for (const pid_t pid : ProcessesIn(folder))
        kill(pid, SIGKILL);
}

// Environment `settings` as execve takes them.
std::vector<char*> Pointers(std::vector<std::string>& settings)
{
    std::vector<char*> pointers;
    for (std::string& setting : settings)
        pointers.push_back(setting.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Ends every process whose environment holds `mark` (a forked shell keeps
// the one it was started with): what a case that failed left running,
// whatever group or parent it has now.
void EndMarked(const std::string& mark)
{
    const std::string entry = std::string(1, '\0') + mark + '\0';
    velka::test::WaitUntil(
        [&] {
            bool found = false;
            std::error_code error;
            for (const auto& process : fs::directory_iterator("/proc", error)) {
                const std::string name = process.path().filename().string();
                if (name.find_first_not_of("0123456789") != std::string::npos
                    || ('\0' + velka::test::ReadFileBytes(process.path() / "environ")).find(entry) == std::string::npos)
                    continue;
                kill(std::stoi(name), SIGKILL);
                found = true;
            }
            return !found;
        },
        10s);
}

// `bash arguments...` as a terminal runs a command: the leader of a process
// group of its own, SIGINT, SIGTERM and SIGHUP at their defaults, its output
// in `log`. Every process it starts carries a mark of this run in its
// environment, and whatever still runs at the end is ended.
class Command {
public:
    Command(const fs::path& log, std::vector<std::string> arguments, char* const* environment = environ,
        Output output = Output::Log)
        : m_log(log)
    {
        static int runs = 0;
        m_mark = "VELKA_CASE_RUN=" + std::to_string(getpid()) + "." + std::to_string(++runs);
        std::vector<std::string> settings { m_mark };
        for (char* const* e = environment; *e; ++e)
            settings.emplace_back(*e);
        std::vector<char*> marked = Pointers(settings);
        arguments.insert(arguments.begin(), "/bin/bash");
        m_pid = velka::test::SpawnCommand(arguments, m_log, marked.data(), output, m_copy);
        EXPECT_GT(m_pid, 0);
    }
    ~Command()
    {
        m_copy.reset();
        if (m_pid > 0) {
            kill(-m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        EndMarked(m_mark);
    }
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;

    pid_t pid() const { return m_pid; }

    // The reader of its output goes away, as `tee` does on Ctrl-C.
    void CloseReader() { m_copy->Close(); }

    // Its exit status as a shell gives it; -1 when it did not end in time.
    int Wait()
    {
        int status = 0;
        if (!velka::test::WaitUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, kStateLimit))
            return -1;
        m_pid = -1;
        // What it left on its terminal or in its pipe is in the log.
        if (m_copy)
            velka::test::WaitUntil([&] { return m_copy->Drained(); }, 5s);
        return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }

    // What it wrote, and its last line that is not empty.
    std::string Output() const { return velka::test::ReadFileBytes(m_log); }
    std::string LastLine() const
    {
        std::string output = Output();
        while (!output.empty() && output.back() == '\n')
            output.pop_back();
        // No line end: npos + 1 is the start.
        return output.substr(output.rfind('\n') + 1);
    }

private:
    fs::path m_log;
    pid_t m_pid { -1 };
    std::string m_mark;
    std::unique_ptr<velka::test::OutputCopy> m_copy;
};

// How a run of stand-in stages (two beside a third in the foreground, each
// with a child that ignores SIGINT, one in a session of its own, one its
// parent left and one that ignores SIGTERM) is cut short once all of them
// sleep: the foreground stage fails (no signal), or the run gets a signal,
// its whole process group for SIGINT, SIGHUP and SIGQUIT (Ctrl-C; a terminal
// closed; Ctrl-\), or is killed unseen (its watcher ends the stages then,
// their shells too, which would go on with what they run next).
struct Ending {
    const char* name;
    int signal;
    int status;
    const char* lastLine;
};

void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }

class StagesEnding : public ::testing::TestWithParam<Ending> { };

TEST_P(StagesEnding, EndsEverythingItStartedWithItsStatus)
{
    const Ending& e = GetParam();
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    Command run(root / "run.log",
        { (kSource / "tests/tools/test-command/stand-in-stages.sh").string(), (kSource / "tools/stages.sh").string(),
            root.string(), e.signal ? "sleeps" : "fails" });
    const std::size_t sleepers = e.signal ? 12 : 8;
    ASSERT_TRUE(velka::test::WaitUntil(
        [&] {
            std::size_t running = 0;
            ProcessesIn(root, &running, kSleeper);
            return running == sleepers;
        },
        kStateLimit))
        << run.Output();

    if (!e.signal)
        velka::test::WriteFileBytes(root / "go", "");
    else
        kill(e.signal == SIGTERM ? run.pid() : -run.pid(), e.signal);
    EXPECT_EQ(run.Wait(), e.status) << run.Output();
    if (e.lastLine) {
        EXPECT_EQ(run.LastLine(), e.lastLine);
    }
    ExpectNothingLeftIn(root);
}

INSTANTIATE_TEST_SUITE_P(Stages, StagesEnding,
    ::testing::Values(Ending { "AFailedStage", 0, 3, nullptr },
        Ending { "CtrlC", SIGINT, 130, "stand-in-stages: FAILED: interrupted by SIGINT" },
        Ending { "Terminated", SIGTERM, 143, "stand-in-stages: FAILED: interrupted by SIGTERM" },
        Ending { "HungUp", SIGHUP, 129, "stand-in-stages: FAILED: interrupted by SIGHUP" },
        Ending { "Quit", SIGQUIT, 131, "stand-in-stages: FAILED: interrupted by SIGQUIT" },
        Ending { "KilledUnseen", SIGKILL, 137, nullptr }),
    velka::test::ParamName());

// A process of another user (nobody): program `arguments[0]` run in /,
// with `environment` alone and none of the test's descriptors (a reader of
// its output waits for them); ended at the end.
class OtherUsersProcess {
public:
    OtherUsersProcess(std::vector<std::string> arguments, std::vector<std::string> environment)
    {
        std::vector<char*> argv = Pointers(arguments);
        std::vector<char*> envp = Pointers(environment);
        m_pid = fork();
        if (m_pid == 0) {
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0 && dup2(null, 0) == 0 && dup2(null, 1) == 1 && dup2(null, 2) == 2 && chdir("/") == 0
                && setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0)
                execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
    }
    ~OtherUsersProcess()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    OtherUsersProcess(const OtherUsersProcess&) = delete;
    OtherUsersProcess& operator=(const OtherUsersProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // True while it runs, not stopped.
    bool Running() const
    {
        const auto state
            = platform::ParseStatState(velka::test::ReadFileBytes("/proc/" + std::to_string(m_pid) + "/stat"));
        return waitpid(m_pid, nullptr, WNOHANG) == 0 && state && *state != 'T';
    }

private:
    static constexpr uid_t kNobody = 65534;
    pid_t m_pid { -1 };
};

// The run's mark (VELKA_STAGES_<its id>_...=1), read from a process it
// started: empty while none shows it.
std::string RunsMark(const fs::path& root, pid_t run)
{
    const std::string name = "VELKA_STAGES_" + std::to_string(run) + "_";
    for (const pid_t pid : ProcessesIn(root)) {
        std::istringstream environment(velka::test::ReadFileBytes("/proc/" + std::to_string(pid) + "/environ"));
        for (std::string setting; std::getline(environment, setting, '\0');) {
            if (setting.rfind(name, 0) == 0)
                return setting;
        }
    }
    return {};
}

// Stand-in stages, and beside them two processes of another user: one
// that names itself as the run's stages' shells were named (stages-<the
// run's id>), one that carries the run's mark. The run's ending, by Ctrl-C
// or by its watcher once it is killed unseen, ends every process of its
// own, those two not: only this user's are the run's.
class StagesBesideAnotherUsersProcesses : public ::testing::TestWithParam<Ending> { };

TEST_P(StagesBesideAnotherUsersProcesses, EndOnlyTheirOwn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "starts processes as another user (nobody): run as root";
    const Ending& e = GetParam();
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    Command run(root / "run.log",
        { (kSource / "tests/tools/test-command/stand-in-stages.sh").string(), (kSource / "tools/stages.sh").string(),
            root.string(), "sleeps" });
    ASSERT_TRUE(velka::test::WaitUntil(
        [&] {
            std::size_t running = 0;
            ProcessesIn(root, &running, kSleeper);
            return running == 12;
        },
        kStateLimit))
        << run.Output();
    const std::string mark = RunsMark(root, run.pid());
    ASSERT_FALSE(mark.empty()) << run.Output();
    const std::string name = "stages-" + std::to_string(run.pid());
    fs::copy_file("/bin/sleep", root / name);
    fs::permissions(root / name, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    const OtherUsersProcess named({ (root / name).string(), "1000" }, {});
    const OtherUsersProcess marked({ "/bin/sleep", "1000" }, { mark });
    ASSERT_TRUE(velka::test::WaitUntil(
        [&] {
            return velka::test::ReadFileBytes("/proc/" + std::to_string(named.pid()) + "/comm") == name + "\n"
                && velka::test::ReadFileBytes("/proc/" + std::to_string(marked.pid()) + "/cmdline")
                == std::string("/bin/sleep") + '\0' + "1000" + '\0';
        },
        kStateLimit));

    kill(e.signal == SIGKILL ? run.pid() : -run.pid(), e.signal);
    EXPECT_EQ(run.Wait(), e.status) << run.Output();
    if (e.lastLine) {
        EXPECT_EQ(run.LastLine(), e.lastLine);
    }
    // The watcher works there too: all is gone once the ending is done.
    ExpectNothingLeftIn(root);
    EXPECT_TRUE(named.Running());
    EXPECT_TRUE(marked.Running());
}

INSTANTIATE_TEST_SUITE_P(Stages, StagesBesideAnotherUsersProcesses,
    ::testing::Values(Ending { "CtrlC", SIGINT, 130, "stand-in-stages: FAILED: interrupted by SIGINT" },
        Ending { "KilledUnseen", SIGKILL, 137, nullptr }),
    velka::test::ParamName());

// A run that writes a line every 50 ms, its output through a pipe whose
// reader goes away (`./run-tests.sh | head`), its errors to a log or
// through the pipe too (`2>&1`, the ending's own line then fails): it ends
// with SIGPIPE's status, and so does everything its stages started.
struct ReaderGone {
    const char* name;
    bool errorsThroughThePipe;
};

void PrintTo(const ReaderGone& r, std::ostream* out) { *out << r.name; }

class StagesReaderGone : public ::testing::TestWithParam<ReaderGone> { };

TEST_P(StagesReaderGone, EndEverythingWithSigpipesStatus)
{
    const ReaderGone& r = GetParam();
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    std::vector<std::string> arguments { (kSource / "tests/tools/test-command/stand-in-stages.sh").string(),
        (kSource / "tools/stages.sh").string(), root.string(), "talks" };
    if (r.errorsThroughThePipe)
        arguments.insert(arguments.begin(), { "-c", "exec 2>&1 && exec /bin/bash \"$@\"", "bash" });
    Command run(root / "run.log", arguments, environ, Output::Pipe);
    ASSERT_TRUE(velka::test::WaitUntil(
        [&] {
            std::size_t running = 0;
            ProcessesIn(root, &running, kSleeper);
            return running == 8 && run.Output().find("talking") != std::string::npos;
        },
        kStateLimit))
        << run.Output();
    run.CloseReader();
    EXPECT_EQ(run.Wait(), 141) << run.Output();
    if (!r.errorsThroughThePipe) {
        EXPECT_EQ(run.LastLine(), "stand-in-stages: FAILED: interrupted by SIGPIPE");
    }
    ExpectNothingLeftIn(root);
}

INSTANTIATE_TEST_SUITE_P(Stages, StagesReaderGone,
    ::testing::Values(ReaderGone { "ErrorsToALog", false }, ReaderGone { "ErrorsThroughThePipe", true }),
    velka::test::ParamName());

// Stand-in stages, each with a process that names itself as any user may
// name one (the name is read back from /proc to be sure it took), ended by
// Ctrl-C: the run reads every process's /proc entry as its stages end, and
// neither a line end nor ") ", blanks or parentheses in a name stop that
// ending, nor keep those processes from ending with it.
struct Named {
    const char* name;
    std::string comm; // 15 bytes at most
};

void PrintTo(const Named& n, std::ostream* out) { *out << n.name; }

class StagesBesideANamedProcess : public ::testing::TestWithParam<Named> { };

TEST_P(StagesBesideANamedProcess, EndOnCtrlC)
{
    const Named& n = GetParam();
    ASSERT_LE(n.comm.size(), 15u);
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    std::vector<std::string> settings;
    for (char** e = environ; *e; ++e)
        settings.emplace_back(*e);
    settings.push_back("STAND_IN_NAME=" + n.comm);
    std::vector<char*> environment = Pointers(settings);
    Command run(root / "run.log",
        { (kSource / "tests/tools/test-command/stand-in-stages.sh").string(), (kSource / "tools/stages.sh").string(),
            root.string(), "sleeps" },
        environment.data());
    const auto named = [&] {
        std::size_t count = 0;
        for (const pid_t pid : ProcessesIn(root))
            count += velka::test::ReadFileBytes("/proc/" + std::to_string(pid) + "/comm") == n.comm + "\n";
        return count;
    };
    ASSERT_TRUE(velka::test::WaitUntil(
        [&] {
            std::size_t running = 0;
            ProcessesIn(root, &running, kSleeper);
            return running == 12 && named() == 3;
        },
        kStateLimit))
        << run.Output();
    kill(-run.pid(), SIGINT);
    EXPECT_EQ(run.Wait(), 130) << run.Output();
    EXPECT_EQ(run.LastLine(), "stand-in-stages: FAILED: interrupted by SIGINT") << run.Output();
    ExpectNothingLeftIn(root);
}

INSTANTIATE_TEST_SUITE_P(Stages, StagesBesideANamedProcess,
    ::testing::Values(Named { "ALineEnd", "a\nb" }, Named { "AParenthesisAndABlank", "a) S 1 2" },
        Named { "Blanks", " a  b " }, Named { "Parentheses", "((a)(b" },
        Named { "FifteenBytesOfThemAll", "x) Z 0\n) 9 (abc" }),
    velka::test::ParamName());

// Stand-in stages run on a terminal with these modes, the run in its
// foreground and each stage in its background: every stage's line gets
// there and the run ends (with `stty tostop` a write from the background
// stops the writer unless it ignores SIGTTOU; `cmake --build` starts ninja
// with its signals reset).
struct TerminalModes {
    const char* name;
    bool tostop;
    const char* run; // what the stand-in does
    std::vector<const char*> said;
};

void PrintTo(const TerminalModes& m, std::ostream* out) { *out << m.name; }

class StagesOnATerminal : public ::testing::TestWithParam<TerminalModes> { };

TEST_P(StagesOnATerminal, WriteThereAndEnd)
{
    const TerminalModes& m = GetParam();
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    Command run(root / "run.log",
        { (kSource / "tests/tools/test-command/stand-in-stages.sh").string(), (kSource / "tools/stages.sh").string(),
            root.string(), m.run },
        environ, m.tostop ? Output::StoppingTerminal : Output::Terminal);
    const int status = run.Wait();
    for (const pid_t left : ProcessesIn(root))
        kill(left, SIGKILL);
    EXPECT_EQ(status, 0) << run.Output();
    for (const char* line : m.said)
        EXPECT_NE(run.Output().find(line), std::string::npos) << line << "\n" << run.Output();
}

INSTANTIATE_TEST_SUITE_P(Stages, StagesOnATerminal,
    ::testing::Values(TerminalModes { "AsSetUp", false, "writes",
                          { "beside wrote", "other wrote", "foreground wrote", "stand-in-stages: done" } },
        TerminalModes { "StoppingBackgroundWriters", true, "writes",
            { "beside wrote", "other wrote", "foreground wrote", "stand-in-stages: done" } },
        TerminalModes { "BuildingOnAStoppingTerminal", true, "builds", { "built stand_in", "stand-in-stages: done" } }),
    velka::test::ParamName());

// A checkout for the test command of stand-ins: run-tests.sh and its tools,
// a set-up that does nothing, no file to check (git, clang-format and
// shellcheck are stand-ins on its PATH) and a project (its release and
// ASan builds) whose one test writes its $TMPDIR to the file "tmpdir",
// leaves a tree there and waits for the file "go".
class StandInCheckout {
public:
    explicit StandInCheckout(const fs::path& root)
        : m_root(root)
    {
        fs::create_directories(m_root / "tools");
        fs::create_directories(m_root / "stand-ins");
        for (const char* file :
            { "run-tests.sh", "tools/stages.sh", "tools/build-lock.sh", "tools/apart.sh", "tools/compiler-cache.sh" })
            fs::copy_file(kSource / file, m_root / file);
        for (const char* program :
            { "tools/setup-deps.sh", "stand-ins/git", "stand-ins/clang-format", "stand-ins/shellcheck" }) {
            velka::test::WriteFileBytes(m_root / program, "#!/bin/sh\nexit 0\n");
            fs::permissions(m_root / program, fs::perms::owner_exec, fs::perm_options::add);
        }
        velka::test::WriteFileBytes(m_root / "test.sh",
            "mkdir \"$TMPDIR/tree\" && touch \"$TMPDIR/tree/file\"\n"
            "printf '%s\\n' \"$TMPDIR\" >tmpdir.part && mv tmpdir.part tmpdir\n"
            "until [ -e go ]; do sleep 0.05; done\n");
        velka::test::WriteFileBytes(m_root / "CMakeLists.txt",
            "cmake_minimum_required(VERSION 3.25)\nproject(stand_in NONE)\nenable_testing()\n"
            "add_test(NAME waits COMMAND sh test.sh WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})\n");
        velka::test::WriteFileBytes(m_root / "CMakePresets.json",
            R"({ "version": 6, "configurePresets": [ { "name": "release", "generator": "Ninja",)"
            R"( "binaryDir": "${sourceDir}/build" },)"
            R"( { "name": "asan", "generator": "Ninja", "binaryDir": "${sourceDir}/build-asan" } ],)"
            R"( "buildPresets": [ { "name": "release", "configurePreset": "release" } ],)"
            R"( "testPresets": [ { "name": "release", "configurePreset": "release" } ] })");
    }

    // The test's environment with $TMPDIR `temp`, the stand-ins first on
    // the PATH and a compiler launcher of the caller's (no compiler cache).
    std::vector<std::string> Environment(const fs::path& temp) const
    {
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string setting = *e;
            if (setting.rfind("TMPDIR=", 0) != 0 && setting.rfind("PATH=", 0) != 0)
                environment.push_back(setting);
        }
        const char* path = std::getenv("PATH");
        environment.push_back("PATH=" + (m_root / "stand-ins").string() + ":" + (path ? path : "/usr/bin:/bin"));
        environment.push_back("TMPDIR=" + temp.string());
        environment.push_back("CMAKE_CXX_COMPILER_LAUNCHER=none");
        return environment;
    }

private:
    fs::path m_root;
};

// A folder of a short path, /tmp/XXXXXX (the test's own $TMPDIR is too long
// to hold the tests' temp folder), removed at the end.
class ShortTemp {
public:
    ShortTemp()
    {
        char name[] = "/tmp/XXXXXX";
        if (mkdtemp(name))
            m_path = name;
    }
    ~ShortTemp()
    {
        std::error_code ignored;
        if (!m_path.empty())
            fs::remove_all(m_path, ignored);
    }
    ShortTemp(const ShortTemp&) = delete;
    ShortTemp& operator=(const ShortTemp&) = delete;

    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// The folder the stand-in test names as its $TMPDIR, once it runs.
fs::path TestsTemp(const fs::path& checkout)
{
    std::string line = velka::test::ReadFileBytes(checkout / "tmpdir");
    line.erase(line.find_first_of('\n'));
    return line;
}

// `./run-tests.sh --quick` ended during its tests (Ctrl-C, SIGTERM) or
// green: their temp folder is in its $TMPDIR (in /tmp where that is too
// long for the scripts' tests' sockets below it) and gone at the end.
struct TempEnding {
    const char* name;
    bool shortTemp; // else the scratch folder, too long
    int signal; // none: the test passes
    int status;
};

void PrintTo(const TempEnding& t, std::ostream* out) { *out << t.name; }

class TestsTempFolder : public ::testing::TestWithParam<TempEnding> { };

TEST_P(TestsTempFolder, IsInTmpdirAndGoneAtTheEnd)
{
    const TempEnding& t = GetParam();
    velka::test::ScratchDir folder;
    const fs::path checkout = folder.path() / "checkout";
    const StandInCheckout standIn(checkout);
    const ShortTemp shortTemp;
    const fs::path temp = t.shortTemp ? shortTemp.path() : folder.path() / "temp";
    ASSERT_FALSE(temp.empty());
    fs::create_directories(temp);
    std::vector<std::string> settings = standIn.Environment(temp);
    std::vector<char*> environment = Pointers(settings);
    Command run(folder.path() / "run.log", { (checkout / "run-tests.sh").string(), "--quick" }, environment.data());
    ASSERT_TRUE(velka::test::WaitUntil([&] { return fs::exists(checkout / "tmpdir"); }, kStateLimit)) << run.Output();
    // The tests' own $TMPDIR, vt.XXXXXX: what they leave is there.
    const fs::path tests = TestsTemp(checkout);
    const bool named = tests.filename().string().rfind("vt.", 0) == 0 && tests.filename().string().size() == 9;
    EXPECT_TRUE(named) << tests;
    EXPECT_EQ(tests.parent_path(), t.shortTemp ? temp : fs::path("/tmp")) << tests;

    if (t.signal)
        kill(t.signal == SIGTERM ? run.pid() : -run.pid(), t.signal);
    else
        velka::test::WriteFileBytes(checkout / "go", "");
    EXPECT_EQ(run.Wait(), t.status) << run.Output();
    EXPECT_FALSE(fs::exists(tests)) << tests;
    EXPECT_TRUE(fs::is_empty(temp)) << temp;
    // What a failed run left: that folder alone.
    std::error_code ignored;
    if (named && fs::is_directory(tests, ignored))
        fs::remove_all(tests, ignored);
}

INSTANTIATE_TEST_SUITE_P(RunTests, TestsTempFolder,
    ::testing::Values(TempEnding { "CtrlC", true, SIGINT, 130 },
        TempEnding { "TerminatedWithALongTmpdir", false, SIGTERM, 143 }, TempEnding { "Green", true, 0, 0 }),
    velka::test::ParamName());

// A $TMPDIR holding a line end, short enough for the tests' temp folder
// (/tmp/abc<newline>z beside /tmp/abc): the run's folder is made in /tmp,
// saying so, and nothing in /tmp/abc is touched (read as mktemp's lines,
// the folder had been /tmp/abc: made 1777, emptied and removed).
TEST(RunTests, ATmpdirWithALineEndIsPassedOver)
{
    velka::test::ScratchDir folder;
    const fs::path checkout = folder.path() / "checkout";
    const StandInCheckout standIn(checkout);
    std::random_device random;
    fs::path near;
    for (int tries = 0; tries < 100 && near.empty(); ++tries) {
        char name[16];
        std::snprintf(name, sizeof name, "/tmp/%03x", random() & 0xfff);
        if (mkdir(name, 0700) == 0)
            near = name;
    }
    ASSERT_FALSE(near.empty());
    const fs::path temp = near.string() + "\nz";
    fs::create_directory(temp);
    velka::test::WriteFileBytes(near / "decoy", "");
    std::vector<std::string> settings = standIn.Environment(temp);
    std::vector<char*> environment = Pointers(settings);
    Command run(folder.path() / "run.log", { (checkout / "run-tests.sh").string(), "--quick" }, environment.data());
    const bool running = velka::test::WaitUntil([&] { return fs::exists(checkout / "tmpdir"); }, kStateLimit);
    const fs::path tests = running ? TestsTemp(checkout) : fs::path();
    velka::test::WriteFileBytes(checkout / "go", "");
    EXPECT_EQ(run.Wait(), 0) << run.Output();
    EXPECT_TRUE(running) << run.Output();
    EXPECT_EQ(tests.parent_path(), fs::path("/tmp")) << tests;
    EXPECT_TRUE(fs::exists(near / "decoy")) << run.Output();
    EXPECT_EQ((fs::status(near).permissions() & fs::perms::all), fs::perms::owner_all);
    EXPECT_NE(
        run.Output().find("TMPDIR holds a line end: the tests' temp folder is in /tmp instead"), std::string::npos)
        << run.Output();
    EXPECT_FALSE(!tests.empty() && fs::exists(tests)) << tests;
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    fs::remove_all(near, ignored);
}

// `./run-tests.sh --quick` killed unseen (SIGKILL) during its tests: its
// watcher ends the stages (the test stage's shell, ctest and the test it
// runs) and removes the tests' temp folder.
TEST(RunTests, KilledUnseenItLeavesNothingRunning)
{
    velka::test::ScratchDir folder;
    const fs::path checkout = folder.path() / "checkout";
    const StandInCheckout standIn(checkout);
    const ShortTemp shortTemp;
    ASSERT_FALSE(shortTemp.path().empty());
    std::vector<std::string> settings = standIn.Environment(shortTemp.path());
    std::vector<char*> environment = Pointers(settings);
    Command run(folder.path() / "run.log", { (checkout / "run-tests.sh").string(), "--quick" }, environment.data());
    ASSERT_TRUE(velka::test::WaitUntil([&] { return fs::exists(checkout / "tmpdir"); }, kStateLimit)) << run.Output();
    const fs::path tests = TestsTemp(checkout);
    kill(run.pid(), SIGKILL);
    EXPECT_EQ(run.Wait(), 128 + SIGKILL);
    ExpectNothingLeftIn(checkout);
    EXPECT_FALSE(fs::exists(tests)) << tests;
    EXPECT_TRUE(fs::is_empty(shortTemp.path())) << shortTemp.path();
}

// A stage of the test command that fails, on the checkout of stand-ins with
// these made to fail (each a file and what it runs): the run ends with
// status 1 and the stage and its log as the last line, in the quick run
// and in the whole one (its release tests beside the ASan build).
struct FailingStage {
    const char* name;
    std::vector<std::pair<const char*, const char*>> standIns;
    bool quick;
    const char* lastLine;
    bool relative = false; // started as checkout/run-tests.sh from the folder above
};

void PrintTo(const FailingStage& f, std::ostream* out) { *out << f.name; }

class TestCommandFailingStage : public ::testing::TestWithParam<FailingStage> { };

TEST_P(TestCommandFailingStage, EndsWithStatusOneAndItsReasonLast)
{
    const FailingStage& f = GetParam();
    velka::test::ScratchDir folder;
    const fs::path checkout = folder.path() / "checkout";
    const StandInCheckout standIn(checkout);
    for (const auto& [file, body] : f.standIns) {
        velka::test::WriteFileBytes(checkout / file, std::string("#!/bin/sh\n") + body);
        fs::permissions(checkout / file, fs::perms::owner_exec, fs::perm_options::add);
    }
    const ShortTemp shortTemp;
    ASSERT_FALSE(shortTemp.path().empty());
    std::vector<std::string> settings = standIn.Environment(shortTemp.path());
    std::vector<char*> environment = Pointers(settings);
    std::vector<std::string> arguments { (checkout / "run-tests.sh").string() };
    if (f.relative) // it leaves that folder for its own before it starts again with its mark
        arguments = { "-c", "cd \"$0\" && exec checkout/run-tests.sh \"$@\"", folder.path().string() };
    if (f.quick)
        arguments.push_back("--quick");
    Command run(folder.path() / "run.log", arguments, environment.data());
    EXPECT_EQ(run.Wait(), 1) << run.Output();
    EXPECT_EQ(run.LastLine(), f.lastLine) << run.Output();
    for (const pid_t left : ProcessesIn(checkout))
        kill(left, SIGKILL);
}

constexpr const char* kFailingCtest = "echo 'The following tests FAILED:'; echo '  1 - waits (Failed)'; exit 8\n";

INSTANTIATE_TEST_SUITE_P(RunTests, TestCommandFailingStage,
    ::testing::Values(FailingStage { "SetUp", { { "tools/setup-deps.sh", "echo 'setup: no network'; exit 1\n" } }, true,
                          "run-tests: FAILED: setup (log build-logs/setup.log)" },
        FailingStage { "FormatCheck",
            { { "stand-ins/git", "echo a.cpp\n" },
                { "stand-ins/clang-format", "echo 'a.cpp: not formatted'; exit 1\n" } },
            true, "run-tests: FAILED: format check (log build-logs/format-check.log)" },
        FailingStage { "QuickTests", { { "stand-ins/ctest", kFailingCtest } }, true,
            "run-tests: FAILED: release tests (log build-logs/tests-release.log)" },
        FailingStage { "QuickTestsStartedByARelativePath", { { "stand-ins/ctest", kFailingCtest } }, true,
            "run-tests: FAILED: release tests (log build-logs/tests-release.log)", true },
        FailingStage { "TestsBesideTheNextBuild", { { "stand-ins/ctest", kFailingCtest } }, false,
            "run-tests: FAILED: release tests (log build-logs/tests-release.log)" }),
    velka::test::ParamName());

// `./run-tests.sh --quick | head -n 1`: the reader goes once the first line
// is there, the set-up held till then (the script's next line meets it), or
// once the tests run (the test stage's line does): either way the run ends
// with SIGPIPE's status and its reason, the one line on its errors.
struct ReaderGoneAt {
    const char* name;
    const char* held; // the file whose coming goes on
};

void PrintTo(const ReaderGoneAt& r, std::ostream* out) { *out << r.name; }

class TestCommandReaderGone : public ::testing::TestWithParam<ReaderGoneAt> { };

TEST_P(TestCommandReaderGone, LeavesOnlyTheReason)
{
    const ReaderGoneAt& r = GetParam();
    velka::test::ScratchDir folder;
    const fs::path checkout = folder.path() / "checkout";
    const StandInCheckout standIn(checkout);
    velka::test::WriteFileBytes(
        checkout / "tools/setup-deps.sh", "#!/bin/sh\nuntil [ -e set-up ]; do sleep 0.05; done\n");
    if (std::string(r.held) == "go")
        velka::test::WriteFileBytes(checkout / "set-up", "");
    const ShortTemp shortTemp;
    ASSERT_FALSE(shortTemp.path().empty());
    std::vector<std::string> settings = standIn.Environment(shortTemp.path());
    std::vector<char*> environment = Pointers(settings);
    Command run(folder.path() / "run.log", { (checkout / "run-tests.sh").string(), "--quick" }, environment.data(),
        Output::Pipe);
    const auto held = [&] {
        return run.Output().find("== [") != std::string::npos
            && (std::string(r.held) == "set-up" || fs::exists(checkout / "tmpdir"));
    };
    ASSERT_TRUE(velka::test::WaitUntil(held, kStateLimit)) << run.Output();
    run.CloseReader();
    velka::test::WriteFileBytes(checkout / r.held, "");
    EXPECT_EQ(run.Wait(), 141) << run.Output();
    EXPECT_EQ(run.LastLine(), "run-tests: FAILED: interrupted by SIGPIPE") << run.Output();
    EXPECT_EQ(run.Output().find("rror"), std::string::npos) << run.Output();
    EXPECT_TRUE(fs::is_empty(shortTemp.path())) << shortTemp.path();
}

INSTANTIATE_TEST_SUITE_P(RunTests, TestCommandReaderGone,
    ::testing::Values(ReaderGoneAt { "AtTheSetUp", "set-up" }, ReaderGoneAt { "InTheTests", "go" }),
    velka::test::ParamName());

// A command's arguments, its status and what it says to them.
struct Arguments {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> said;
};

void PrintTo(const Arguments& a, std::ostream* out) { *out << a.name; }

// A tree for the soak (tools/soak-endings.sh) in `root`, whose jobs and
// program are stand-ins that run `job` (by default they sleep); the
// environment to run it with, its $TMPDIR the tree's temp/.
std::vector<std::string> SoakTree(const fs::path& root, const std::string& job = "exec sleep 1000\n")
{
    fs::create_directories(root / "tools" / "velka-sim");
    fs::create_directories(root / "build" / "bin");
    fs::create_directories(root / "temp");
    for (const char* file : { "tools/soak-endings.sh", "tools/apart.sh" })
        fs::copy_file(kSource / file, root / file);
    velka::test::WriteFileBytes(root / "tools" / "velka-sim" / "stand-in.scn", "");
    for (const char* program : { "build/bin/Tavrin", "run-main.sh", "run-velkagui.sh" }) {
        velka::test::WriteFileBytes(root / program, job);
        fs::permissions(root / program, fs::perms::owner_exec, fs::perm_options::add);
    }
    std::vector<std::string> settings;
    for (char** e = environ; *e; ++e) {
        if (std::string(*e).rfind("TMPDIR=", 0) != 0)
            settings.push_back(*e);
    }
    settings.push_back("TMPDIR=" + (root / "temp").string());
    return settings;
}

// The soak, two endings of stand-in jobs that write no line, and how it
// takes them: one that dies of the signal (its status, nothing left) is
// clean, as a job ended before it has set its traps is; one that ends with
// another status, or leaves a process in its tree, is not, and the soak
// fails. Those two set up what they do before the signal may come: the soak
// starts with the signals blocked, which a process inherits, and each job
// unblocks them once ready.
struct SoakJob {
    const char* name;
    const char* job;
    bool blocked;
    int status;
    const char* kind; // each ending's line begins so
    const char* summary;
};

void PrintTo(const SoakJob& j, std::ostream* out) { *out << j.name; }

class SoakEndingsOf : public ::testing::TestWithParam<SoakJob> { };

TEST_P(SoakEndingsOf, AreJudgedByTheirStatusAndWhatTheyLeave)
{
    const SoakJob& j = GetParam();
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    std::vector<std::string> settings = SoakTree(root, j.job);
    std::vector<char*> environment = Pointers(settings);
    std::vector<std::string> arguments { (root / "tools/soak-endings.sh").string(), "2", "2" };
    if (j.blocked) {
        arguments.insert(arguments.begin(),
            { "-c",
                "exec perl -MPOSIX -e 'sigprocmask(SIG_BLOCK, POSIX::SigSet->new(SIGINT, SIGTERM, SIGHUP, SIGQUIT));"
                " exec @ARGV or die' \"$@\"",
                "bash" });
    }
    Command soak(root / "soak.log", arguments, environment.data());
    EXPECT_EQ(soak.Wait(), j.status) << soak.Output();
    std::size_t endings = 0;
    for (const std::string& line : velka::test::SplitLines(soak.Output()))
        endings += line.rfind(j.kind, 0) == 0;
    EXPECT_EQ(endings, 2u) << soak.Output();
    EXPECT_NE(soak.Output().find(j.summary), std::string::npos) << soak.Output();
    for (const pid_t left : ProcessesIn(root))
        kill(left, SIGKILL);
}

INSTANTIATE_TEST_SUITE_P(SoakEndings, SoakEndingsOf,
    ::testing::Values(SoakJob { "DyingOfTheSignalSilently", "exec sleep 1000\n", false, 0, "ended ",
                          "soak: 2 ended with the signal's status" },
        SoakJob { "EndingWithAnotherStatus",
            "exec perl -MPOSIX -e '$SIG{$_} = sub { exit 3 } for qw(INT TERM HUP QUIT);"
            " sigprocmask(SIG_SETMASK, POSIX::SigSet->new); sleep 1000'\n",
            true, 1, "ODD ", ", 2 odd (another status" },
        SoakJob { "LeavingAProcess",
            "cd \"${0%/*}\" && setsid -f sleep 1000\n"
            "exec perl -MPOSIX -e 'sigprocmask(SIG_SETMASK, POSIX::SigSet->new); sleep 1000'\n",
            true, 1, "LEFT ", ", 2 left processes" }),
    velka::test::ParamName());

// The soak's arguments, as the other commands answer theirs: the usage and
// status 0 for --help, 2 for what it does not take (two counts at most,
// each a number), and nothing made in $TMPDIR either way.
class SoakEndingsArguments : public ::testing::TestWithParam<Arguments> { };

TEST_P(SoakEndingsArguments, AreAnsweredBeforeAnythingIsMade)
{
    const Arguments& a = GetParam();
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    std::vector<std::string> settings = SoakTree(root);
    std::vector<char*> environment = Pointers(settings);
    std::vector<std::string> arguments { (root / "tools/soak-endings.sh").string() };
    arguments.insert(arguments.end(), a.arguments.begin(), a.arguments.end());
    Command soak(root / "soak.log", arguments, environment.data());
    EXPECT_EQ(soak.Wait(), a.status) << soak.Output();
    for (const std::string& text : a.said)
        EXPECT_NE(soak.Output().find(text), std::string::npos) << text << "\n" << soak.Output();
    EXPECT_EQ(soak.LastLine().rfind("  ends the two jobs at random moments", 0), 0u) << soak.Output();
    EXPECT_TRUE(fs::is_empty(root / "temp"));
}

INSTANTIATE_TEST_SUITE_P(SoakEndings, SoakEndingsArguments,
    ::testing::Values(Arguments { "Help", { "--help" }, 0, { "usage: tools/soak-endings.sh [ENDINGS] [PARALLEL]" } },
        Arguments { "ShortHelp", { "-h" }, 0, { "usage: tools/soak-endings.sh [ENDINGS] [PARALLEL]" } },
        Arguments { "ATypo", { "--hlep" }, 2, { "soak: unknown argument: --hlep" } },
        Arguments { "NotANumber", { "abc" }, 2, { "soak: unknown argument: abc" } },
        Arguments { "OneTooMany", { "2", "2", "2" }, 2, { "soak: unknown argument: 2" } }),
    velka::test::ParamName());

// Sources of the fake build: `b`, `e` and `f` lean on `a`, and `d` does with
// its second target's flags only.
constexpr const char* kSources[][2] = {
    { "a", "int A() { return 1; }\n" },
    { "b", "int B() { return A(); }\n" },
    { "c", "int C() { return 3; }\n" },
    { "d", "#ifdef LEANS\nint D() { return A(); }\n#else\nint D() { return 4; }\n#endif\n" },
    { "e", "int E() { return A() + 5; }\n" },
    { "f", "int F() { return A() + 6; }\n" },
};

// A target of the fake build: its flags and its batches, each a unity file of
// the sources named, in that order; a target whose files are gone has only
// its lines in compile_commands.json.
struct Target {
    const char* flags;
    std::vector<std::vector<const char*>> batches;
    bool written = true;
};

struct Batching {
    const char* name;
    std::vector<Target> targets;
    int status;
    std::vector<std::string> said; // "<root>" stands for the scratch folder
    std::vector<std::string> unsaid;
    const char* lastLine;
};

void PrintTo(const Batching& b, std::ostream* out) { *out << b.name; }

class CompileAlone : public ::testing::TestWithParam<Batching> { };

TEST_P(CompileAlone, ChecksEveryLaterSourceOfEveryBatch)
{
    const Batching& b = GetParam();
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    fs::create_directories(root / "tools");
    fs::create_directories(root / "src");
    fs::copy_file(kSource / "tools/compile-alone.sh", root / "tools/compile-alone.sh");
    for (const auto& [name, text] : kSources)
        velka::test::WriteFileBytes(root / "src" / (std::string(name) + ".cpp"), text);

    // As CMake writes them: one unity file a batch, one entry each.
    const fs::path build = root / "build";
    fs::create_directories(build);
    std::string database = "[\n";
    for (std::size_t t = 0; t < b.targets.size(); ++t) {
        const Target& target = b.targets[t];
        const fs::path unity = build / ("t" + std::to_string(t) + ".dir") / "Unity";
        fs::create_directories(unity);
        for (std::size_t n = 0; n < target.batches.size(); ++n) {
            const fs::path file = unity / ("unity_" + std::to_string(n) + "_cxx.cxx");
            std::string includes = "/* generated by CMake */\n\n";
            for (const char* source : target.batches[n])
                includes += "#include \"" + (root / "src" / source).string() + ".cpp\"\n\n";
            if (target.written)
                velka::test::WriteFileBytes(file, includes);
            database += std::string(database.size() > 2 ? ",\n" : "") + "{\n  \"directory\": \"" + build.string()
                + "\",\n  \"command\": \"" VELKA_CXX " " + target.flags + " -std=c++20 -o "
                + fs::relative(file, build).string() + ".o -c " + file.string() + "\",\n  \"file\": \"" + file.string()
                + "\"\n}";
        }
    }
    velka::test::WriteFileBytes(build / "compile_commands.json", database + "\n]\n");

    Command check(root / "check.log", { (root / "tools/compile-alone.sh").string(), "build", "2" });
    EXPECT_EQ(check.Wait(), b.status) << check.Output();
    const std::string output = check.Output();
    const auto placed = [&](std::string text) {
        if (const auto at = text.find("<root>"); at != std::string::npos)
            text.replace(at, 6, root.string());
        return text;
    };
    for (const std::string& text : b.said)
        EXPECT_NE(output.find(placed(text)), std::string::npos) << placed(text) << "\n" << output;
    for (const std::string& text : b.unsaid)
        EXPECT_EQ(output.find(text), std::string::npos) << text << "\n" << output;
    EXPECT_EQ(check.LastLine(), placed(b.lastLine));
}

INSTANTIATE_TEST_SUITE_P(Batches, CompileAlone,
    ::testing::Values(
        Batching { "EachCountedOnce", { { "", { { "a", "c" }, { "d" } } }, { "-DOTHER", { { "c", "a" } } } }, 0, {}, {},
            "compile-alone: 3 batched sources compile alone (2 compiled here, 1 first in their batch)" },
        Batching { "OnlyFirsts", { { "", { { "b" }, { "c" } } } }, 0, {}, {},
            "compile-alone: 2 batched sources compile alone (0 compiled here, 2 first in their batch)" },
        Batching { "EveryOneLeaningOnAnEarlierFails", { { "", { { "a", "b", "c", "e", "f" } } } }, 1,
            { "src/b.cpp does not compile alone", "src/e.cpp does not compile alone",
                "src/f.cpp does not compile alone" },
            { "src/a.cpp does not", "src/c.cpp does not" },
            "compile-alone: FAILED: a source does not compile outside its batch" },
        Batching { "FirstInOneTargetLaterInAnother", { { "", { { "d", "c" } } }, { "-DLEANS", { { "a", "d" } } } }, 1,
            { "src/d.cpp does not compile alone" }, { "src/c.cpp does not" },
            "compile-alone: FAILED: a source does not compile outside its batch" },
        Batching { "AUnityFileMissing", { { "", { { "a", "c" } } }, { "", { { "c", "e" } }, false } }, 2, {}, {},
            "compile-alone: no <root>/build/t1.dir/Unity/unity_0_cxx.cxx (named in "
            "build/compile_commands.json): build first" },
        Batching { "NoBatchedSource", {}, 2, {}, {},
            "compile-alone: FAILED: no batched source in build/compile_commands.json: nothing checked" }),
    velka::test::ParamName());

// The test command on a copy of its scripts with stand-ins for what it runs
// (a set-up that says a line, a linter that says one, a configure that
// fails): the set-up and the format check keep their output in build-logs/,
// as its last line says every stage does.
TEST(RunTests, TheSetUpAndTheFormatCheckKeepTheirLogs)
{
    velka::test::ScratchDir folder;
    const fs::path& root = folder.path();
    fs::create_directories(root / "tools");
    fs::create_directories(root / "stand-ins");
    for (const char* file :
        { "run-tests.sh", "tools/stages.sh", "tools/apart.sh", "tools/build-lock.sh", "tools/compiler-cache.sh" })
        fs::copy_file(kSource / file, root / file);
    const auto standIn = [](const fs::path& path, const std::string& body) {
        velka::test::WriteFileBytes(path, "#!/bin/sh\n" + body);
        fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add);
    };
    standIn(root / "tools/setup-deps.sh", "echo 'setup: a stand-in set up'\n");
    standIn(root / "stand-ins/git", ":\n"); // no file to check
    standIn(root / "stand-ins/shellcheck", "echo 'shellcheck: a stand-in linted'\n");
    standIn(root / "stand-ins/cmake", "echo 'cmake: a stand-in failed' >&2; exit 1\n");
    std::vector<std::string> settings;
    for (char** e = environ; *e; ++e) {
        const std::string setting = *e;
        if (setting.rfind("PATH=", 0) != 0 && setting.rfind("CMAKE_CXX_COMPILER_LAUNCHER=", 0) != 0)
            settings.push_back(setting);
    }
    settings.push_back("PATH=" + (root / "stand-ins").string() + ":/usr/bin:/bin");
    settings.push_back("CMAKE_CXX_COMPILER_LAUNCHER=none"); // no compiler cache
    std::vector<char*> environment = Pointers(settings);

    Command run(root / "run.log", { (root / "run-tests.sh").string(), "--quick" }, environment.data());
    EXPECT_EQ(run.Wait(), 1) << run.Output();
    EXPECT_EQ(run.LastLine(), "run-tests: FAILED: release build (log build-logs/build-release.log)") << run.Output();
    const std::string output = run.Output();
    for (const char* said : { "   setup: a stand-in set up; log build-logs/setup.log",
             "   format check: clean; log build-logs/format-check.log" })
        EXPECT_NE(output.find(said), std::string::npos) << said << "\n" << output;
    EXPECT_EQ(velka::test::ReadFileBytes(root / "build-logs/setup.log"), "setup: a stand-in set up\n");
    EXPECT_EQ(velka::test::ReadFileBytes(root / "build-logs/format-check.log"), "shellcheck: a stand-in linted\n");
    for (const pid_t left : ProcessesIn(root))
        kill(left, SIGKILL);
}

// The test command's arguments, before it starts anything: run with a PATH
// where no program is found, as nothing it runs is needed to answer.
class TestCommandArguments : public ::testing::TestWithParam<Arguments> { };

TEST_P(TestCommandArguments, AnswerBeforeAnyStage)
{
    const Arguments& a = GetParam();
    velka::test::ScratchDir folder;
    std::vector<std::string> arguments { (kSource / "run-tests.sh").string() };
    arguments.insert(arguments.end(), a.arguments.begin(), a.arguments.end());
    std::string path = "PATH=" + folder.file("nothing");
    char* environment[] = { path.data(), nullptr };
    Command run(folder.path() / "run.log", arguments, environment);
    EXPECT_EQ(run.Wait(), a.status) << run.Output();
    const std::string output = run.Output();
    for (const std::string& text : a.said)
        EXPECT_NE(output.find(text), std::string::npos) << text << "\n" << output;
    EXPECT_EQ(output.find("== ["), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(RunTests, TestCommandArguments,
    ::testing::Values(Arguments { "Help", { "--help" }, 0, { "usage: ./run-tests.sh [--quick]" } },
        Arguments { "ShortHelp", { "-h" }, 0, { "usage: ./run-tests.sh [--quick]" } },
        Arguments {
            "ATypo", { "--quik" }, 2, { "run-tests: unknown argument: --quik", "usage: ./run-tests.sh [--quick]" } },
        Arguments { "OneTooMany", { "--quick", "now" }, 2, { "run-tests: unknown argument: now" } }),
    velka::test::ParamName());

}
