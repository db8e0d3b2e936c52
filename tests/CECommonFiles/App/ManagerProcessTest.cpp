// The manager-process file: which first lines name a process at all (with
// Tavrin's line limit and VelkaGUI's), what a bad file leads to, and ending a
// process that ignores its windows' close.
#include "CECommonFiles/App/ManagerProcess.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/window/WindowHooks.h"
#include "tests/Tavrin/TavrinTestSupport.h"
#include "tests/support/TestSupport.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace velka::test;
using namespace std::chrono_literals;

namespace {

constexpr DWORD kOwn = 4321;
constexpr DWORD kMax = 32768;
constexpr std::size_t kTavrinLineMax = 31;
constexpr std::size_t kVelkaGuiLineMax = 15;

TEST(TavrinManagerPidTest, OnlyAPlainIdOfAnotherProcessCounts)
{
    struct Case {
        std::string text;
        DWORD pid;
    };
    const Case cases[] = {
        { "", 0 },
        { "\r\n", 0 },
        { "0\r\n", 0 },
        { "1\r\n", 0 },
        { "-1\r\n", 0 },
        { "-5\r\n", 0 },
        { "+5\r\n", 0 },
        { "abc\r\n", 0 },
        { "12a\r\n", 0 },
        { "0x10\r\n", 0 },
        { "4321\r\n", 0 }, // our own
        { "32769\r\n", 0 }, // beyond pid_max
        { "2147483647\r\n", 0 },
        { "99999999999999999999\r\n", 0 },
        { std::string(32, '7'), 0 }, // over 31 characters
        { "2\r\n", 2 },
        { "32768", 32768 },
        { "  4242 \r\nsecond line", 4242 },
        { "4242" + std::string(27, ' ') + "\r\n", 4242 }, // 31 characters
        { "\n4242", 0 }, // only the first line counts
        { std::string("42\0"
                      "99",
              5),
            42 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManagerPidFromText(c.text, kTavrinLineMax, kOwn, kMax), c.pid) << '"' << c.text << '"';
}

TEST(TavrinManagerPidTest, VelkaGuiTakesLinesOfFifteenCharacters)
{
    struct Case {
        std::string text;
        DWORD pid;
    };
    const Case cases[] = {
        { "4242" + std::string(11, ' ') + "\r\n", 4242 }, // 15 characters
        { "4242" + std::string(12, ' ') + "\r\n", 0 }, // 16: the program's buffer would cut it
        { "123456789012345\r\n", 0 }, // 15 digits, beyond pid_max
        { "  4242\r\n", 4242 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManagerPidFromText(c.text, kVelkaGuiLineMax, kOwn, kMax), c.pid) << '"' << c.text << '"';
    // The same 16-character line is whole for Tavrin.
    EXPECT_EQ(ManagerPidFromText(cases[1].text, kTavrinLineMax, kOwn, kMax), 4242u);
}

// A process of its own session that the test may end: `sleep`.
std::string StartSleeper(const std::string& seconds = "30")
{
    std::FILE* shell = popen(("sleep " + seconds + " > /dev/null 2>&1 & echo $!").c_str(), "r");
    char line[32] {};
    const bool read = shell && std::fgets(line, sizeof line, shell);
    if (shell)
        pclose(shell);
    std::string pid = read ? line : "";
    while (!pid.empty() && (pid.back() == '\n' || pid.back() == '\r'))
        pid.pop_back();
    return pid;
}

// Running: there, and not a zombie waiting for its parent.
bool Alive(const std::string& pid)
{
    const std::string stat = ReadFileBytes("/proc/" + pid + "/stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool WaitForCondition(const std::function<bool()>& condition)
{
    return velka::test::WaitUntil(condition, velka::test::CaseBudgetLeft(), 10ms);
}

class TavrinManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::window::Observers observers;
        observers.on_message_box = [this](const platform::window::MessageBoxRecord& r) {
            std::lock_guard lock(m_mutex);
            m_boxes.push_back(platform::Utf16ToUtf8(r.text));
        };
        platform::window::SetObservers(std::move(observers));
        m_sleeper = StartSleeper();
        ASSERT_FALSE(m_sleeper.empty());
    }
    void TearDown() override
    {
        platform::window::SetObservers({});
        std::system(("kill -KILL " + m_sleeper + " 2> /dev/null").c_str());
    }
    std::vector<std::string> Boxes()
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }

    ScratchDir dir;
    std::string m_sleeper;
    std::mutex m_mutex;
    std::vector<std::string> m_boxes;
};

TEST_F(TavrinManagerTest, BadFilesEndNothing)
{
    struct Case {
        const char* name;
        std::optional<std::string> text; // nullopt: no file
    };
    const std::string own = std::to_string(GetCurrentProcessId());
    const Case cases[] = {
        { "missing", std::nullopt },
        { "empty", "" },
        { "over 31 characters", m_sleeper + std::string(40, ' ') + "\r\n" },
        { "not a number", "manager\r\n" },
        { "number and more", m_sleeper + "x\r\n" },
        { "zero", "0\r\n" },
        { "negative", "-1\r\n" },
        { "huge", "99999999999\r\n" },
        { "own", own + "\r\n" },
    };
    const std::string path = dir.file("velka-manager.proc");
    for (const Case& c : cases) {
        if (c.text)
            WriteFileBytes(path, *c.text);
        ShutdownManagerProcess(platform::Utf8ToUtf16(path), kTavrinLineMax);
        EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
        EXPECT_TRUE(Alive(m_sleeper)) << c.name;
    }
    // A file that cannot be opened stays where it is.
    std::filesystem::create_directory(path);
    ShutdownManagerProcess(platform::Utf8ToUtf16(path), kTavrinLineMax);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(Alive(m_sleeper));
    EXPECT_EQ(Boxes(), std::vector<std::string> {});
}

TEST_F(TavrinManagerTest, ReusedIdIsLeftAlone)
{
    TraceRecorder traces;
    const DWORD pid = static_cast<DWORD>(std::stoul(m_sleeper));
    const auto before = std::chrono::system_clock::now() - 60s;
    EXPECT_EQ(CloseOrTerminateProcess(pid, 200, before), 0);
    EXPECT_TRUE(Alive(m_sleeper));
    EXPECT_EQ(traces.count("left alone"), 1);
    EXPECT_EQ(Boxes(), std::vector<std::string> {});
}

// One that ends within the close time-out is not waited out: it lives 3 s
// (long enough to be found running on a busy machine), and only a wait that
// missed its end could take half the 60 s time-out.
TEST_F(TavrinManagerTest, ProcessThatEndsMeanwhileIsNotWaitedOut)
{
    constexpr DWORD kTimeoutMs = 60000;
    const std::string brief = StartSleeper("3");
    ASSERT_FALSE(brief.empty());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(
        CloseOrTerminateProcess(static_cast<DWORD>(std::stoul(brief)), kTimeoutMs, std::chrono::system_clock::now()),
        1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeoutMs / 2));
    EXPECT_EQ(Boxes(), std::vector<std::string> {});
}

TEST_F(TavrinManagerTest, ProcessThatDoesNotEndIsTerminatedWithABox)
{
    TraceRecorder traces;
    const DWORD pid = static_cast<DWORD>(std::stoul(m_sleeper));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseOrTerminateProcess(pid, 300, std::chrono::system_clock::now()), 2);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms); // the wait's ticks round
    EXPECT_TRUE(WaitForCondition([&] { return !Alive(m_sleeper); }));
    EXPECT_EQ(Boxes(), std::vector<std::string> { "Velka Manager is killed." });
}

}
