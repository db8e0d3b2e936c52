/*
 * Checks process handles, the parser of the stat line, named mutexes shared between processes, and
 * the program's own path. Most of the process tests fork real children, which sleep or hold a
 * mutex until the test kills them and collects them with waitpid. The fixture points
 * XDG_RUNTIME_DIR at a fresh folder, where the mutex names then live, so one test's names do not
 * meet another's.
 */
#include "platform/process/Process.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A child that does nothing until killed.
pid_t StartSleeper()
{
    pid_t pid = fork();
    if (pid == 0) {
        // pause returns after a handled signal. Without the loop the child would run on into the
        // parent's test code.
        for (;;)
            pause();
    }
    return pid;
}

// A child that creates the named mutex, reports the last error and then holds it.
pid_t StartHolder(const char16_t* name, DWORD* reported)
{
    // The pipe carries the child's last error back and also sets the order: the parent's read
    // blocks until the child has tried to create the mutex.
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        HANDLE h = CreateMutexW(nullptr, FALSE, name);
        // A failed creation is sent as 0xFFFFFFFF, so it cannot be taken for the 0 of a first
        // creator.
        DWORD error = h ? GetLastError() : 0xFFFFFFFF;
        // _exit ends the child at once, without the exit handlers it inherited from the test
        // program.
        if (write(fds[1], &error, sizeof error) != sizeof error)
            _exit(1);
        for (;;)
            pause();
    }
    // The parent must drop its own write end. Otherwise a child that died before writing would
    // leave the read below waiting for ever instead of giving end of file and 0xDEAD.
    close(fds[1]);
    if (read(fds[0], reported, sizeof *reported) != sizeof *reported)
        *reported = 0xDEAD;
    close(fds[0]);
    return pid;
}

// SIGKILL cannot be caught or ignored. When waitpid returns the child has ended, so what it held
// is released before the caller goes on.
void KillAndReap(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "velka-proc-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_runtime.emplace("XDG_RUNTIME_DIR", m_dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }
    std::string m_dir;
    std::optional<velka::test::ScopedEnv> m_runtime;
};

TEST_F(ProcessTest, TimedWaitThenKill)
{
    pid_t child = StartSleeper();
    ASSERT_GT(child, 0);
    HANDLE h = OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(child));
    ASSERT_NE(h, nullptr);
    // The 50 ms run out because the child is still alive, so the later WAIT_OBJECT_0 is the work
    // of TerminateProcess.
    EXPECT_EQ(WaitForSingleObject(h, 50), WAIT_TIMEOUT);
    EXPECT_TRUE(platform::ProcessStartTime(h).has_value());
    EXPECT_TRUE(TerminateProcess(h, 0));
    EXPECT_EQ(WaitForSingleObject(h, static_cast<DWORD>(velka::test::CaseBudgetLeft().count())), WAIT_OBJECT_0);
    int status = 0;
    // The child must still be there to collect: waiting on the handle does not reap it. The handle
    // stays open past this point, and the checks below use it on a process that is gone.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Ended: no start time, and it cannot be terminated again.
    EXPECT_FALSE(platform::ProcessStartTime(h).has_value());
    EXPECT_FALSE(TerminateProcess(h, 0));
    EXPECT_TRUE(CloseHandle(h));
}

TEST_F(ProcessTest, OpenRefusesIdsThatNameNoProcess)
{
    // Zero and negative ids have a meaning of their own for kill, such as a process group or every
    // process, so they must be refused as process ids. 0x3FFFFFFF is positive but above the
    // highest id Linux gives out.
    for (DWORD id : { DWORD { 0 }, static_cast<DWORD>(-1), static_cast<DWORD>(-42), DWORD { 0x3FFFFFFF } }) {
        SetLastError(0);
        EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, id), nullptr) << id;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << id;
    }
}

TEST_F(ProcessTest, StartTimeAgainstAFileWrittenBetweenTwoStarts)
{
    // What a stale id check needs: this process started before the file was
    // written, a child started after it did not write it.
    std::string file = m_dir + "/velka-manager.proc";
    // Each pause is longer than the 20 ms margin used below, so rounding to clock ticks cannot
    // swap the order of start, write and start.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    std::ofstream(file) << getpid() << "\r\n";
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const auto beforeFork = std::chrono::system_clock::now();
    pid_t child = StartSleeper();
    HANDLE self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
    HANDLE later = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(child));
    ASSERT_TRUE(self && later);
    auto written = platform::FileWriteTime(platform::Utf8ToUtf16(file).c_str());
    auto selfStart = platform::ProcessStartTime(self), laterStart = platform::ProcessStartTime(later);
    // Taken after both start times were read, so it is an upper bound for the child's start, as
    // beforeFork is a lower one.
    const auto afterRead = std::chrono::system_clock::now();
    ASSERT_TRUE(written && selfStart && laterStart);
    EXPECT_LT(*selfStart, *written);
    EXPECT_GT(*laterStart, *written);
    // On the wall clock between the fork and the read (the boot clock's offset
    // agrees), however long a busy machine took between them; the start is
    // counted in whole clock ticks, 10 ms.
    constexpr auto kTick = std::chrono::milliseconds(20);
    // With a fork at 1000 ms, a start reported from 980 ms on is accepted: two ticks of rounding.
    EXPECT_GE(*laterStart, beforeFork - kTick);
    EXPECT_LE(*laterStart, afterRead + kTick);
    KillAndReap(child);
    CloseHandle(self);
    CloseHandle(later);
}

TEST(ProcStat, StartTimeFieldAfterTheLastParenthesis)
{
    // The start time is field 22. The state after the parenthesis is field 3, the numbers 1 to 18
    // are fields 4 to 21, and 424242 comes next.
    const std::string tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 424242 20 21\n";
    struct Case {
        std::string line;
        std::optional<unsigned long long> ticks;
    };
    // The name in parentheses may itself hold spaces and parentheses, so only the last ')' is a
    // firm place to count from. Too few fields, a number too big for 64 bits and digits followed
    // by a letter all give no value.
    const Case cases[] = {
        { "12 (Tavrin)" + tail, 424242 },
        { "12 (a) b (c d))" + tail, 424242 },
        { "12 (x y)" + tail, 424242 },
        { "12 ()" + tail, 424242 },
        { "12 (short) S 1 2", std::nullopt },
        { "no parenthesis at all", std::nullopt },
        { "12 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 99999999999999999999999", std::nullopt },
        { "12 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 12a", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::ParseStatStartTicks(c.line), c.ticks) << c.line;
    // The state and the CPU times are counted from the same ')'.
    EXPECT_EQ(platform::ParseStatState("12 (a) R (b)) T 1 2"), 'T');
    // The state is a single letter, so a longer word is refused, not cut to its first letter.
    EXPECT_EQ(platform::ParseStatState("12 (x) TT 1"), std::nullopt);
    EXPECT_EQ(platform::ParseStatState("12 (x)"), std::nullopt);
    // Counting starts after the ')' that follows the 9: R is field 3, 1 is field 4, and so field
    // 14 is 11. In the next line that place holds -1, which an unsigned count cannot be.
    EXPECT_EQ(platform::ParseStatNumber("12 (a) S 9) R 1 2 3 4 5 6 7 8 9 10 11 12", 14), 11u);
    EXPECT_EQ(platform::ParseStatNumber("12 (a) R 1 2 3 4 5 6 7 8 9 10 -1 12", 14), std::nullopt);
}

TEST_F(ProcessTest, SecondHolderSeesAlreadyExistsUntilTheFirstDies)
{
    const char16_t* name = u"Global\\{3E69A401-2464-4d2d-AFA5-EF2DB0270FD1}";
    DWORD first = 0, second = 0, third = 0;
    // StartHolder returns only after the child has reported, so the first child has the name
    // before the second asks for it.
    pid_t a = StartHolder(name, &first);
    pid_t b = StartHolder(name, &second);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    KillAndReap(a);
    // Both must be gone: the second child has the mutex open too and would keep the name in use
    // for the third.
    KillAndReap(b);
    pid_t c = StartHolder(name, &third);
    EXPECT_EQ(third, 0u);
    // In this process too, while the child holds it.
    HANDLE here = CreateMutexW(nullptr, FALSE, name);
    // An existing mutex still gives a handle. Only the last error tells that another process had
    // it first.
    EXPECT_NE(here, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    KillAndReap(c);
    CloseHandle(here);
    // The name stays inside the folder.
    for (auto& e : fs::directory_iterator(m_dir + "/velka"))
        EXPECT_EQ(e.path().filename().string().find('\\'), std::string::npos);
}

TEST_F(ProcessTest, NoUsableFolderGivesNoMutex)
{
    // /proc/version is an ordinary file that even root cannot turn into a folder, so neither
    // variable leads to a place for the mutex.
    const velka::test::ScopedEnv runtime("XDG_RUNTIME_DIR", "/proc/version");
    const velka::test::ScopedEnv temp("TMPDIR", "/proc/version");
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"x"), nullptr);
}

TEST(ModuleFileName, SlashThenBackslashesAndNoCutPath)
{
    char16_t buffer[512];
    DWORD n = GetModuleFileNameW(nullptr, buffer, 512);
    ASSERT_GT(n, 2u);
    std::u16string path(buffer, n);
    EXPECT_EQ(path.substr(0, 2), u"/\\");
    EXPECT_EQ(path.find(u'/', 1), std::u16string::npos);
    // The file layer reads it back as the executable.
    EXPECT_TRUE(fs::equivalent(platform::NativePath(path), "/proc/self/exe"));
    // Filled with x, so the zero checked in small[0] must have been written by the call: a path
    // that does not fit leaves an empty string, not its first letters.
    char16_t small[4] = { u'x', u'x', u'x', u'x' };
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 4), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small[0], 0);
    // n counts the characters without the terminator, so a buffer of n is one too small.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer, n), 0u) << "no room for the terminator";
}

}
