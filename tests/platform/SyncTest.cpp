/*
 * Checks events, handles, threads, the tick count and trace output behind their Win32-style names.
 * Most waits use a timeout of 0 and so only poll the state, which keeps the tests quick and
 * independent of timing. The tick count, the trace destination and the thread creation hook act
 * beyond a single call, so the tests that touch them set them again or use them up before they
 * end. Trace text is read back either through a TraceRecorder or from a file.
 */
#include "platform/Sync.h"
#include "platform/ErrorText.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace {

int OwnProcessId() { return static_cast<int>(GetCurrentProcessId()); }

// The manual event starts unset and stays set until ResetEvent. The automatic one starts set, and
// each successful wait clears it, so even a poll with timeout 0 changes its state.
TEST(Events, ManualAndAutoReset)
{
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    ASSERT_TRUE(manual && automatic);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    SetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0); // stays set
    ResetEvent(manual);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);

    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT); // released one waiter
    SetEvent(automatic);
    SetEvent(automatic); // binary: two sets release once
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    CloseHandle(manual);
    CloseHandle(automatic);
}

TEST(Events, WaitMultipleReportsTheFirstSignalledAndTimesOut)
{
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE both[] = { a, b };
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 30), WAIT_TIMEOUT);
    // Unsigned subtraction gives the right span even if the tick count wraps during the wait.
    EXPECT_GE(GetTickCount() - start, 30u);
    SetEvent(b);
    // b is at index 1, hence WAIT_OBJECT_0 + 1. Being manual-reset it stays set, so the next wait
    // finds both signalled and must report the lower index.
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, INFINITE), WAIT_OBJECT_0 + 1);
    SetEvent(a);
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Handles, StaleAndDoubleClosedHandlesFail)
{
    velka::test::TraceRecorder trace;
    HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(e));
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    // The slot is reused with a new generation: the old handle stays dead.
    HANDLE f = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // Without the new generation, e would compare equal to f, and a stale copy could act on
    // somebody else's event.
    EXPECT_NE(e, f);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_EQ(WaitForSingleObject(f, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(CloseHandle(nullptr));
    CloseHandle(f);
    // The two failing closes are the second one of e and the one of nullptr.
    EXPECT_GE(trace.count("CloseHandle of a stale"), 2);
}

// The number travels in the pointer itself. The step through uintptr_t is needed because a 64-bit
// pointer can't be cast directly to a 32-bit DWORD.
DWORD ReturnArgument(void* p) { return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p)); }

TEST(Threads, ExitCodeAndHandleSignalledAtEnd)
{
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, ReturnArgument, reinterpret_cast<void*>(42), 0, &id);
    ASSERT_TRUE(t);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    // The thread has already ended, yet its open handle still takes a priority and gives it back.
    EXPECT_TRUE(CeSetThreadPriority(t, 248));
    EXPECT_EQ(CeGetThreadPriority(t), 248);
    CloseHandle(t);
}

TEST(Threads, CreationFailureHook)
{
    // Fails one creation only; the next call must work again.
    platform::test::FailThreadCreation(1);
    EXPECT_EQ(CreateThread(nullptr, 0, ReturnArgument, nullptr, 0, nullptr), nullptr);
    HANDLE t = CreateThread(nullptr, 0, ReturnArgument, nullptr, 0, nullptr);
    ASSERT_TRUE(t);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
}

TEST(Ticks, WrapAndSleep)
{
    // 16 ms below the point where the 32-bit count wraps to 0. Starting there, 40 ms later it
    // reads 0x18, and 0x18 - 0xFFFFFFF0 is 40 in unsigned arithmetic.
    constexpr DWORD kStart = 0xFFFFFFF0u;
    platform::test::SetTickCountNow(kStart);
    DWORD before = GetTickCount(); // may already have wrapped when the test waited for a CPU
    Sleep(40);
    DWORD after = GetTickCount();
    EXPECT_LT(after, kStart); // 40 ms on from 16 ms before the top: only a wrap brings it below
    EXPECT_GE(after - before, 40u);
    EXPECT_LT(after - before, 5000u);
    platform::test::SetTickCountNow(0);
}

TEST(Trace, EightThreadsWriteWholeLines)
{
    auto path = std::filesystem::temp_directory_path() / ("velka-trace-" + std::to_string(OwnProcessId()) + ".log");
    // A file left over under the same name could upset the line count.
    std::filesystem::remove(path);
    platform::SetTraceDestination(path.c_str());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is captured by value, since the loop variable changes while the threads run. Each
        // thread ends its lines with 100 copies of its own letter, so text mixed in from another
        // thread shows up.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Trace("%s : thread %d line %d %s\r\n", "TEST", t, i, std::string(100, char('a' + t)).c_str());
        });
    }
    for (auto& th : threads)
        th.join();
    // Tracing is turned off after all threads have joined and before the file is read.
    platform::SetTraceDestination("off");
    std::ifstream in(path);
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        ASSERT_EQ(line.find('\r'), std::string::npos);
        // The last letter names the writer: c means thread 2. The same number must then follow
        // "thread " at position 7, right after "TEST : ".
        int t = line.back() - 'a';
        ASSERT_EQ(line.find("thread " + std::to_string(t) + " "), 7u) << line;
        ASSERT_EQ(line.size(), line.find(" line ") + 6 + line.substr(line.find(" line ") + 6).find(' ') + 101) << line;
    }
    // 8 threads with 200 lines each.
    EXPECT_EQ(count, 1600);
    std::filesystem::remove(path);
}

TEST(Trace, DebugCheckPrintsItsLineAndGoesOn)
{
    velka::test::TraceRecorder trace;
    int after = 0;
    // The failed check must only trace; the assignment after it shows that execution goes on.
    DEBUGCHK(1 == 2);
    after = 1;
    EXPECT_EQ(after, 1);
    auto lines = trace.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Unknown: DEBUGCHK failed in file ", 0), 0u);
    EXPECT_NE(lines[0].find("file SyncTest.cpp at line"), std::string::npos) << lines[0];
    // No folder of the machine that built it.
    EXPECT_EQ(lines[0].find('/'), std::string::npos) << lines[0];
}

TEST(Trace, ErrorCodesReadAsWords)
{
    // The bit 0x20000000 marks the rest as an errno value, so 5 reads as EIO with it and as access
    // denied without it. A code with no known text prints as the bare number.
    EXPECT_EQ(platform::ErrorText(0x20000000u | 5u), "536870917 (EIO: Input/output error)");
    EXPECT_EQ(platform::ErrorText(5), "5 (access denied or in use)");
    EXPECT_EQ(platform::ErrorText(2), "2 (no such file or device)");
    EXPECT_EQ(platform::ErrorText(4242), "4242");
}

}
