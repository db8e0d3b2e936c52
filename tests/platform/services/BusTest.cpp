#include "platform/bus/Bus.h"
#include "platform/Sync.h"
#include "platform/bus/BusProtocol.h"
#include "platform/bus/BusTesting.h"
#include "platform/process/Process.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHooks.h"
#include "tests/platform/services/BusFixture.h"
#include "tests/platform/services/HeldBusThread.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/ProgramTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace {

using velka::test::PrivateBus;
using velka::test::Program;

const std::string kMsg = VELKA_MSG;
constexpr auto kQuiet = std::chrono::milliseconds(300);

// A window of this process, counting each message it gets (or with a
// procedure and class of its own), destroyed however the case ends.
struct LocalWindow {
    static inline std::vector<MSG> received;
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message >= WM_USER)
            received.push_back(MSG { hwnd, message, wParam, lParam, 0, {} });
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    explicit LocalWindow(const char16_t* title, WNDPROC proc = Proc, const char16_t* className = u"BusTestWindow")
    {
        WNDCLASSW wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = className;
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, className, title, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    }
    LocalWindow(const LocalWindow&) = delete;
    LocalWindow& operator=(const LocalWindow&) = delete;
    ~LocalWindow() { DestroyWindow(hwnd); }
    // Dispatches what arrives for a while.
    static void Pump(std::chrono::milliseconds span)
    {
        auto end = std::chrono::steady_clock::now() + span;
        MSG msg;
        while (std::chrono::steady_clock::now() < end) {
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(5);
        }
    }
    HWND hwnd { nullptr };
};

// A private bus that this process joins too. Our connection goes before the
// daemon does, so the next case finds the process as this one did: not
// connected, no outage traced, nothing learnt of this bus's processes.
class JoinedBus : public PrivateBus {
public:
    using PrivateBus::PrivateBus;
    ~JoinedBus() { platform::bus::test::Disconnect(); }
    JoinedBus(const JoinedBus&) = delete;
    JoinedBus& operator=(const JoinedBus&) = delete;
};

class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.ok()) << "dbus-daemon did not start";
        // Our windows take WM_USER and WM_APP numbers from the peers, as
        // velka-msg's window does.
        platform::bus::AllowFromPeers(WM_USER, 0xBFFF);
    }
    void TearDown() override { platform::bus::test::ResetPeerMessages(); }
    std::unique_ptr<Program> StartWindow(const std::string& title, std::vector<std::string> extra = {})
    {
        std::vector<std::string> args { kMsg, "window", title };
        args.insert(args.end(), extra.begin(), extra.end());
        auto p = std::make_unique<Program>(m_bus.dir(), title + std::to_string(m_count++), args);
        EXPECT_TRUE(p->WaitErr("ready")) << p->err();
        return p;
    }
    JoinedBus m_bus;
    int m_count { 0 };
};

TEST_F(BusTest, BroadcastReachesOtherProcessesAndTheSendersWindowOnce)
{
    // Registered ids differ per process: theirs is the first, ours is not (a
    // name no other case registers, after two others).
    RegisterWindowMessageW(u"VELKA_HR_VOLUP");
    RegisterWindowMessageW(u"VELKA_HR_VOLDOWN");
    UINT popup = RegisterWindowMessageW(u"BUS_TEST_POPUP");
    ASSERT_NE(popup, kFirstRegisteredMessage);
    auto a = StartWindow("PeerA");
    auto b = StartWindow("PeerB");
    Program watch(m_bus.dir(), "watch", { kMsg, "watch" });
    ASSERT_TRUE(watch.WaitErr("watching"));
    LocalWindow own(u"Self");
    LocalWindow::received.clear();

    ASSERT_TRUE(PostMessageW(HWND_BROADCAST, popup, 1, -1));
    const std::string line = "message 0xC000 BUS_TEST_POPUP 1 -1";
    EXPECT_TRUE(a->WaitOut(line)) << a->out();
    EXPECT_TRUE(b->WaitOut(line)) << b->out();
    EXPECT_TRUE(watch.WaitOut(std::to_string(GetCurrentProcessId()) + " BUS_TEST_POPUP 1 -1")) << watch.out();
    LocalWindow::Pump(kQuiet);
    ASSERT_EQ(LocalWindow::received.size(), 1u);
    EXPECT_EQ(LocalWindow::received[0].message, popup);
    EXPECT_EQ(LocalWindow::received[0].lParam, -1);
    // Once each.
    EXPECT_EQ(a->out().find(line), a->out().rfind(line));

    // And from velka-msg post, into this process by name.
    Program post(m_bus.dir(), "post", { kMsg, "post", "BUS_TEST_POPUP", "0", "1" });
    EXPECT_EQ(post.Wait(), 0);
    const auto end = velka::test::CaseDeadline(velka::test::CaseBudgetLeft());
    while (LocalWindow::received.size() < 2 && std::chrono::steady_clock::now() < end)
        LocalWindow::Pump(std::chrono::milliseconds(20));
    ASSERT_EQ(LocalWindow::received.size(), 2u);
    EXPECT_EQ(LocalWindow::received[1].message, popup);
    EXPECT_EQ(LocalWindow::received[1].wParam, 0u);
    EXPECT_EQ(LocalWindow::received[1].lParam, 1);
}

TEST_F(BusTest, SendCopyDataShowAndCloseByTitle)
{
    auto rudu = StartWindow("RuDu");
    HWND hwnd = FindWindowW(nullptr, u"RuDu");
    ASSERT_NE(hwnd, nullptr);
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(hwnd, &pid), 0u);
    EXPECT_EQ(pid, static_cast<DWORD>(rudu->pid()));
    EXPECT_EQ(FindWindowW(nullptr, u"rudu-none"), nullptr);

    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 2, 40), 42);
    COPYDATASTRUCT notice; // the display-change notice: dwData 1325, no data
    notice.dwData = 1325;
    EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&notice)), TRUE);
    char bytes[] = "K73";
    COPYDATASTRUCT withData;
    withData.dwData = 7;
    withData.cbData = 3;
    withData.lpData = bytes;
    EXPECT_EQ(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&withData)), TRUE);
    EXPECT_FALSE(PostMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&notice)));
    EXPECT_FALSE(ShowWindow(hwnd, SW_SHOW)); // it was hidden
    EXPECT_TRUE(BringWindowToTop(hwnd));
    EXPECT_TRUE(PostMessageW(hwnd, WM_USER + 12345, 0, 0));
    EXPECT_TRUE(rudu->WaitOut("message 0x3439 - 0 0"));
    EXPECT_EQ(SendMessageW(hwnd, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(rudu->Wait(), 0);
    std::string log = rudu->out();
    for (const char* expected :
        { "message 0x0405 - 2 40", "copydata 1325 0 -", "copydata 7 3 4b3733", "show 5", "bringtotop", "close" })
        EXPECT_NE(log.find(expected), std::string::npos) << expected << " in\n" << log;
    EXPECT_EQ(log.find("copydata", log.find("4b3733")), std::string::npos) << "the posted WM_COPYDATA never arrived";
    // Gone: no window, sends give 0.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 5, 2, 40), 0);
    EXPECT_EQ(FindWindowW(nullptr, u"RuDu"), nullptr);
}

struct Search {
    DWORD pid { 0 };
    HWND found { nullptr };
    int seen { 0 };
};

BOOL FindByProcess(HWND hwnd, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    ++search->seen;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid)
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

TEST_F(BusTest, ManagerThatIgnoresCloseIsFoundByProcessAndEnded)
{
    auto other = StartWindow("Other");
    auto manager = StartWindow("Manager", { "--ignore-close" });
    LocalWindow own(u"Self");
    Search search { static_cast<DWORD>(manager->pid()) };
    EnumWindows(FindByProcess, reinterpret_cast<LPARAM>(&search));
    ASSERT_NE(search.found, nullptr);
    EXPECT_GE(search.seen, 2); // our own window first, then the others'
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, search.pid);
    ASSERT_NE(process, nullptr);
    SendMessageW(search.found, WM_CLOSE, 0, 0);
    EXPECT_TRUE(manager->WaitOut("close"));
    EXPECT_EQ(WaitForSingleObject(process, 300), WAIT_TIMEOUT);
    EXPECT_TRUE(TerminateProcess(process, 0));
    EXPECT_EQ(WaitForSingleObject(process, static_cast<DWORD>(velka::test::CaseBudgetLeft().count())), WAIT_OBJECT_0);
    CloseHandle(process);
    EXPECT_EQ(manager->Wait(), 128 + SIGKILL);
}

BOOL CollectWindow(HWND hwnd, LPARAM parameter)
{
    reinterpret_cast<std::vector<HWND>*>(parameter)->push_back(hwnd);
    return TRUE;
}

// Two stopped peers answer nothing: EnumWindows asks every peer at once and
// leaves theirs out after a quick call's time, still offering the running
// peer's window (asked one after another for the bus's 25 s each, they hid
// every window).
TEST_F(BusTest, EnumWindowsLeavesOutStoppedPeers)
{
    auto first = StartWindow("StoppedA");
    auto second = StartWindow("StoppedB");
    auto running = StartWindow("Running");
    HWND theirs = FindWindowW(nullptr, u"Running");
    ASSERT_NE(theirs, nullptr);
    ASSERT_TRUE(velka::test::StopProcess(first->pid()));
    ASSERT_TRUE(velka::test::StopProcess(second->pid()));
    auto listing = std::async(std::launch::async, [] {
        std::vector<HWND> found;
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&found));
        return found;
    });
    const bool ended = listing.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    kill(first->pid(), SIGCONT);
    kill(second->pid(), SIGCONT);
    ASSERT_TRUE(ended);
    const auto found = listing.get();
    EXPECT_NE(std::find(found.begin(), found.end(), theirs), found.end());
    for (HWND hwnd : found) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        EXPECT_NE(pid, static_cast<DWORD>(first->pid()));
        EXPECT_NE(pid, static_cast<DWORD>(second->pid()));
    }
}

LRESULT AnswerTimesTen(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER + 21)
        return static_cast<LRESULT>(wParam) * 10;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

TEST_F(BusTest, PeerSendingBackWhileWeWaitIsServed)
{
    LocalWindow own(u"Asker", AnswerTimesTen, u"BusTestAnswer");
    ASSERT_TRUE(platform::bus::Refresh());
    auto peer = StartWindow("Answerer", { "--call-back", "Asker" });
    HWND hwnd = FindWindowW(nullptr, u"Answerer");
    ASSERT_NE(hwnd, nullptr);
    // The peer asks our window (owned by this very thread) before it answers:
    // 1000 plus our 40, where a call ended by the bus time-out would bring 0 or
    // 1000 however long a loaded machine took.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 20, 4, 0), 1040);
    EXPECT_TRUE(peer->WaitOut("callback 40"));
}

// Writes over the stack where the calls this thread made last had their
// frames, then runs `then` below it, so that nothing lays them out again.
[[gnu::noinline]] void OverwriteLeftFrames(const std::function<void()>& then)
{
    volatile unsigned char left[64 * 1024];
    for (auto& byte : left)
        byte = 0xA5;
    then();
    (void)left[0];
}

// Every method call between other connections, as a third one listens in
// (the private bus's policy lets it): "<member> <destination>".
class CallWatcher {
public:
    CallWatcher()
    {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        m_ok = sd_bus_open_user(&m_bus) >= 0 && sd_bus_add_filter(m_bus, nullptr, Record, this) >= 0
            && sd_bus_call_method(m_bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   "AddMatch", &error, nullptr, "s", "type='method_call',eavesdrop='true'")
                >= 0;
        sd_bus_error_free(&error);
    }
    ~CallWatcher() { sd_bus_flush_close_unref(m_bus); }
    CallWatcher(const CallWatcher&) = delete;
    CallWatcher& operator=(const CallWatcher&) = delete;

    bool ok() const { return m_ok; }
    // Takes what has arrived; whether a call made `line`.
    bool Saw(const std::string& line)
    {
        while (sd_bus_process(m_bus, nullptr) > 0) { }
        return std::find(m_lines.begin(), m_lines.end(), line) != m_lines.end();
    }
    std::string Lines() const
    {
        std::string all;
        for (const auto& line : m_lines)
            all += line + "\n";
        return all;
    }
    void Forget() { m_lines.clear(); }

private:
    static int Record(sd_bus_message* m, void* self, sd_bus_error*)
    {
        if (!sd_bus_message_is_method_call(m, nullptr, nullptr))
            return 0;
        const char* destination = sd_bus_message_get_destination(m);
        static_cast<CallWatcher*>(self)->m_lines.push_back(
            std::string(sd_bus_message_get_member(m)) + " " + (destination ? destination : "-"));
        return 1; // another's call: not ours to answer
    }

    sd_bus* m_bus { nullptr };
    bool m_ok { false };
    std::vector<std::string> m_lines;
};

// A call whose caller gave up on a held bus thread goes out once the thread
// runs on, with what the caller asked for: the caller's frame is gone by then.
TEST_F(BusTest, ACallWhoseCallerGaveUpGoesOutAsAsked)
{
    using namespace std::chrono_literals;
    auto peer = StartWindow("GivenUp");
    HWND hwnd = FindWindowW(nullptr, u"GivenUp");
    ASSERT_NE(hwnd, nullptr);
    const UINT late = RegisterWindowMessageW(u"BUS_TEST_LATE");
    const DWORD peerPid = static_cast<DWORD>(peer->pid());
    const std::string asked = "Windows " + platform::bus::ProcessBusName(peerPid);
    const std::string found = "Id " + *platform::bus::TitleBusName(u"GivenUp");
    CallWatcher watcher;
    ASSERT_TRUE(watcher.ok());
    std::vector<HWND> listed;
    const struct {
        const char* name;
        std::function<void()> call;
        std::string line; // in the peer's log, or among the calls watched, once the call reached it
        std::string never = {}; // a call it must not have made
    } cases[] = {
        { "broadcast", [&] { PostMessageW(HWND_BROADCAST, late, 3, 4); }, "BUS_TEST_LATE 3 4" },
        { "post", [&] { PostMessageW(hwnd, late, 5, 6); }, "BUS_TEST_LATE 5 6" },
        { "send", [&] { SendMessageW(hwnd, WM_USER + 7, 8, 9); }, "message 0x0407 - 8 9" },
        { "show", [&] { ShowWindow(hwnd, SW_SHOWNA); }, "show 8" },
        { "bring to top", [&] { BringWindowToTop(hwnd); }, "bringtotop" },
        { "find", [&] { FindWindowW(nullptr, u"GivenUp"); }, found },
        { "ask", [&] { platform::window::AskProcess(peerPid, 20000); }, asked },
        // This process leaves itself out.
        { "list", [&] { EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&listed)); }, asked,
            "Windows " + platform::bus::ProcessBusName(GetCurrentProcessId()) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        watcher.Forget();
        velka::test::HeldBusThread held;
        platform::bus::test::SetCallerWait(100ms);
        c.call();
        platform::bus::test::SetCallerWait(0ms);
        OverwriteLeftFrames([&] {
            held.Release();
            EXPECT_TRUE(velka::test::WaitUntil(
                [&] { return peer->out().find(c.line) != std::string::npos || watcher.Saw(c.line); },
                velka::test::CaseBudgetLeft()))
                << peer->out() << watcher.Lines();
        });
        if (c.never.empty())
            continue;
        // Seen after a find: the bus passes on the bus thread's calls in order.
        EXPECT_EQ(FindWindowW(nullptr, u"GivenUp"), hwnd);
        EXPECT_TRUE(velka::test::WaitUntil([&] { return watcher.Saw(found); }, velka::test::CaseBudgetLeft()))
            << watcher.Lines();
        EXPECT_FALSE(watcher.Saw(c.never)) << watcher.Lines();
    }
}

TEST_F(BusTest, PeerLeavingMidSendGivesZero)
{
    auto peer = StartWindow("Slow", { "--hang-on", "0x0401" });
    HWND hwnd = FindWindowW(nullptr, u"Slow");
    ASSERT_NE(hwnd, nullptr);
    auto result = std::async(std::launch::async, [hwnd] { return SendMessageW(hwnd, WM_USER + 1, 1, 2); });
    ASSERT_TRUE(peer->WaitOut("message 0x0401"));
    peer->Kill();
    ASSERT_EQ(result.wait_for(velka::test::CaseBudgetLeft()), std::future_status::ready);
    EXPECT_EQ(result.get(), 0);
}

TEST_F(BusTest, SendTimeoutShorterThanTheBus)
{
    auto peer = StartWindow("Slower", { "--hang-on", "0x0402" });
    HWND hwnd = FindWindowW(nullptr, u"Slower");
    ASSERT_NE(hwnd, nullptr);
    DWORD_PTR result = 99;
    EXPECT_NE(SendMessageTimeoutW(hwnd, WM_USER + 3, 1, 2, SMTO_NORMAL,
                  static_cast<UINT>(velka::test::CaseBudgetLeft().count()), &result),
        0);
    EXPECT_EQ(result, 3u);
    auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeoutW(hwnd, WM_USER + 2, 1, 2, SMTO_NORMAL, 200, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(result, 0u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
}

// Calls a peer's window the way any bus client could, bad arguments included.
int RawCall(const std::string& destination, const std::string& path, const char* member, const char* types, ...)
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return -1000;
    sd_bus_message* m = nullptr;
    int r = sd_bus_message_new_method_call(bus, &m, destination.c_str(), path.c_str(), "org.velka.Window", member);
    va_list args;
    va_start(args, types);
    if (r >= 0 && types && std::string(types) == "xxay") {
        auto wParam = va_arg(args, std::int64_t), dwData = va_arg(args, std::int64_t);
        auto size = va_arg(args, std::size_t);
        auto* data = va_arg(args, const void*);
        r = sd_bus_message_append(m, "xx", wParam, dwData);
        if (r >= 0)
            r = sd_bus_message_append_array(m, 'y', data, size);
    } else if (r >= 0 && types) {
        r = sd_bus_message_appendv(m, types, args);
    }
    va_end(args);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    if (r >= 0)
        r = sd_bus_call(bus, m, 5'000'000, &error, nullptr);
    sd_bus_error_free(&error);
    sd_bus_message_unref(m);
    sd_bus_flush_close_unref(bus);
    return r;
}

// Whether another connection sees `name` owned on the bus.
bool Owned(const std::string& name)
{
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0)
        return false;
    sd_bus_creds* creds = nullptr;
    const bool owned = sd_bus_get_name_creds(bus, name.c_str(), 0, &creds) >= 0;
    sd_bus_creds_unref(creds);
    sd_bus_flush_close_unref(bus);
    return owned;
}

// The window system tells the bus thread: no Refresh and no periodic poll.
TEST_F(BusTest, TitlesArePublishedWhenWindowsAreMadeRenamedAndDestroyed)
{
    const std::string before = *platform::bus::TitleBusName(u"Before");
    const std::string after = *platform::bus::TitleBusName(u"After");
    auto own = std::make_unique<LocalWindow>(u"Before");
    EXPECT_TRUE(velka::test::WaitUntil([&] { return Owned(before); }, velka::test::CaseBudgetLeft()));
    SetWindowTextW(own->hwnd, u"After");
    EXPECT_TRUE(velka::test::WaitUntil([&] { return Owned(after) && !Owned(before); }, velka::test::CaseBudgetLeft()));
    own.reset();
    EXPECT_TRUE(velka::test::WaitUntil([&] { return !Owned(after); }, velka::test::CaseBudgetLeft()));
}

TEST_F(BusTest, InboundBadInputIsRefusedAndNothingPosted)
{
    auto peer = StartWindow("Target");
    std::string name = platform::bus::ProcessBusName(static_cast<DWORD>(peer->pid()));
    HWND hwnd = FindWindowW(nullptr, u"Target");
    ASSERT_NE(hwnd, nullptr);
    std::string path = platform::bus::WindowObjectPath(platform::bus::ForeignWindow(hwnd));
    std::string longName(300, 'A');
    std::vector<std::uint8_t> big(64 * 1024 + 1, 1);
    EXPECT_LT(RawCall(name, path, "Post", "suxx", longName.c_str(), 0u, std::int64_t(1), std::int64_t(2)), 0);
    EXPECT_LT(RawCall(name, path, "Post", "suxx", "\xC3\x28", 0u, std::int64_t(1), std::int64_t(2)), 0);
    EXPECT_LT(RawCall(name, path, "Post", "suxx", "", 0x4Au, std::int64_t(1), std::int64_t(2)), 0);
    EXPECT_LT(RawCall(name, path, "Post", "s", "X"), 0);
    EXPECT_LT(RawCall(name, path, "Explode", nullptr), 0);
    EXPECT_LT(RawCall(name, path + "9", "BringToTop", nullptr), 0);
    EXPECT_LT(RawCall(name, path, "CopyData", "xxay", std::int64_t(0), std::int64_t(1), big.size(), big.data()), 0);
    // Broadcast signals are checked the same way.
    sd_bus* raw = nullptr;
    ASSERT_GE(sd_bus_open_user(&raw), 0);
    for (const char* bad : { longName.c_str(), "\xC3\x28" })
        sd_bus_emit_signal(raw, "/org/velka/Messages", "org.velka.Messages", "Broadcast", "suxx", bad, 0u,
            std::int64_t(5), std::int64_t(6));
    sd_bus_emit_signal(raw, "/org/velka/Messages", "org.velka.Messages", "Broadcast", "suxx", "", 0x4Au,
        std::int64_t(5), std::int64_t(6));
    sd_bus_emit_signal(raw, "/org/velka/Messages", "org.velka.Messages", "Broadcast", "suxx", "FINE", 0u,
        std::int64_t(7), std::int64_t(8));
    sd_bus_flush_close_unref(raw);
    ASSERT_TRUE(peer->WaitOut("FINE 7 8"));
    // A window's own messages never come from outside, whatever the way: the
    // peer would end on WM_DESTROY and call a WM_TIMER's lParam.
    constexpr std::int64_t kHostile = 0x4141414141414141;
    for (UINT internal : { 0x0002u, 0x0082u, 0x0110u, 0x0113u, 0x004Eu, 0x002Bu }) {
        EXPECT_LT(RawCall(name, path, "Post", "suxx", "", internal, std::int64_t(1), kHostile), 0);
        EXPECT_LT(RawCall(name, path, "Send", "suxx", "", internal, std::int64_t(1), kHostile), 0);
    }
    ASSERT_GE(sd_bus_open_user(&raw), 0);
    for (UINT internal : { 0x0002u, 0x0082u, 0x0110u, 0x0113u, 0x0010u })
        sd_bus_emit_signal(raw, "/org/velka/Messages", "org.velka.Messages", "Broadcast", "suxx", "", internal,
            std::int64_t(1), kHostile);
    sd_bus_emit_signal(raw, "/org/velka/Messages", "org.velka.Messages", "Broadcast", "suxx", "FINE", 0u,
        std::int64_t(9), std::int64_t(10));
    sd_bus_flush_close_unref(raw);
    ASSERT_TRUE(peer->WaitOut("FINE 9 10"));
    EXPECT_EQ(peer->out().find("close"), std::string::npos) << "WM_CLOSE is sent to a window, not broadcast";
    // A good one still works afterwards.
    EXPECT_GE(RawCall(name, path, "Post", "suxx", "GOOD", 0u, std::int64_t(3), std::int64_t(4)), 0);
    ASSERT_TRUE(peer->WaitOut("GOOD 3 4"));
    std::string log = peer->out();
    int messages = 0;
    for (auto at = log.find("message "); at != std::string::npos; at = log.find("message ", at + 1))
        ++messages;
    EXPECT_EQ(messages, 3) << "only FINE twice and GOOD:\n" << log;
    EXPECT_EQ(log.find("copydata"), std::string::npos) << log;
}

// 20,000 posts of an allowed message from another connection, faster than
// the window's thread takes them: the refusals at the full queue leave a few
// lines, and one that counts the rest once the queue has run empty.
TEST_F(BusTest, AFloodOfAllowedPostsIsTracedAFewLinesAndOneCount)
{
    velka::test::TraceRecorder traces;
    LocalWindow own(u"Flooded");
    ASSERT_TRUE(platform::bus::Refresh());
    const std::string name = platform::bus::ProcessBusName(GetCurrentProcessId());
    const std::string path = platform::bus::WindowObjectPath(reinterpret_cast<std::uintptr_t>(own.hwnd));
    sd_bus* raw = nullptr;
    ASSERT_GE(sd_bus_open_user(&raw), 0);
    for (int i = 0; i < 20000; ++i) {
        sd_bus_message* m = nullptr;
        ASSERT_GE(sd_bus_message_new_method_call(raw, &m, name.c_str(), path.c_str(), "org.velka.Window", "Post"), 0);
        ASSERT_GE(sd_bus_message_append(m, "suxx", "WM_SH_VELKASHOW", 0u, std::int64_t(1), std::int64_t(0)), 0);
        sd_bus_message_set_expect_reply(m, 0);
        ASSERT_GE(sd_bus_send(raw, m, nullptr), 0);
        sd_bus_message_unref(m);
    }
    // Answered once every post before it has been served.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    EXPECT_GE(sd_bus_call_method(raw, name.c_str(), path.c_str(), "org.velka.Window", "Post", &error, nullptr, "suxx",
                  "WM_SH_VELKASHOW", 0u, std::int64_t(1), std::int64_t(0)),
        0);
    sd_bus_error_free(&error);
    sd_bus_flush_close_unref(raw);
    const int lines = traces.count("refused: queue full");
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 5);
    const std::string count = "more posts to the queue of thread " + std::to_string(GetCurrentThreadId());
    EXPECT_EQ(traces.count(count), 0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    EXPECT_EQ(traces.count(count), 1);
    EXPECT_EQ(traces.count("refused: queue full"), lines);
}

TEST(SystemPolicy, ThePolicyFileLetsProgramsTalk)
{
    JoinedBus bus(VELKA_BUS_POLICY);
    ASSERT_TRUE(bus.ok());
    Program peer(bus.dir(), "peer", { kMsg, "window", "RuDu" });
    ASSERT_TRUE(peer.WaitErr("ready"));
    EXPECT_EQ(peer.err().find("no bus"), std::string::npos) << peer.err();
    HWND hwnd = FindWindowW(nullptr, u"RuDu");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 1, 20, 22), 42);
    UINT popup = RegisterWindowMessageW(u"WM_VELKA_POPUP");
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, popup, 1, 0));
    EXPECT_TRUE(peer.WaitOut("WM_VELKA_POPUP 1 0"));
}

// Whether a process answers, asked as a second start asks its first: on a bus
// with the system policy the question passes, so a stopped process is silent
// (not absent: the policy refuses org.freedesktop.DBus.Peer.Ping), and what a
// policy refuses is told apart from a process that is not on the bus.
TEST(SystemPolicy, TheQuestionWhetherAProcessAnswersPassesThePolicy)
{
    using platform::window::ProcessAnswer;
    velka::test::ScratchDir dir;
    const std::string ownOnly = dir.file("own-only.conf"); // names may be owned, nothing called
    std::ofstream(ownOnly) << "<busconfig><policy context=\"default\"><allow own_prefix=\"org.velka\"/>"
                              "</policy></busconfig>\n";
    enum class Peer { kRunning, kStopped, kGone };
    struct Case {
        const char* name;
        std::string policy;
        Peer peer;
        ProcessAnswer answer;
    };
    const Case cases[] = {
        { "running", VELKA_BUS_POLICY, Peer::kRunning, ProcessAnswer::Answered },
        { "stopped", VELKA_BUS_POLICY, Peer::kStopped, ProcessAnswer::Silent },
        { "not on the bus", VELKA_BUS_POLICY, Peer::kGone, ProcessAnswer::Absent },
        { "refused by the policy", ownOnly, Peer::kRunning, ProcessAnswer::Refused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinedBus bus(c.policy);
        ASSERT_TRUE(bus.ok());
        Program peer(bus.dir(), "peer", { kMsg, "window", "Asked" });
        ASSERT_TRUE(peer.WaitErr("ready")) << peer.err();
        const DWORD pid = static_cast<DWORD>(c.peer == Peer::kGone ? velka::test::EndedPid() : peer.pid());
        if (c.peer == Peer::kStopped) {
            ASSERT_TRUE(velka::test::StopProcess(peer.pid()));
        }
        const auto answer = platform::window::AskProcess(pid, c.peer == Peer::kStopped ? 1000 : 20000);
        if (c.peer == Peer::kStopped) {
            ASSERT_EQ(kill(peer.pid(), SIGCONT), 0);
        }
        EXPECT_EQ(static_cast<int>(answer), static_cast<int>(c.answer));
    }
}

// The outage it traces is forgotten at the end, as the bus it leaves.
class NoBus : public ::testing::Test {
protected:
    void TearDown() override { platform::bus::test::Disconnect(); }
};

TEST_F(NoBus, EverythingStaysInTheProcess)
{
    const velka::test::ScopedEnv noBus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velka-no-bus");
    velka::test::TraceRecorder traces;
    LocalWindow own(u"Alone");
    LocalWindow::received.clear();
    UINT popup = RegisterWindowMessageW(u"WM_VELKA_POPUP");
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, popup, 1, 1));
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, popup, 0, 0));
    LocalWindow::Pump(kQuiet);
    EXPECT_EQ(LocalWindow::received.size(), 2u);
    EXPECT_EQ(FindWindowW(nullptr, u"RuDu"), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, u"Alone"), own.hwnd);
    HWND made_up = platform::bus::ForeignHandle(1, 0x20000);
    EXPECT_EQ(SendMessageW(made_up, WM_USER, 0, 0), 0);
    EXPECT_FALSE(platform::bus::Refresh());
    EXPECT_EQ(traces.count("no message bus"), 1);
}

}
