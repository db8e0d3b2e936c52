// The main object of KAZNOK5 on a pseudo-terminal: entries through the
// table, the status reset, resend requests folding into cycles, paced keys.
#include "KAZNOK5/Main/LCTMain.h"
#include "tests/KAZNOK5/K5HostCalls.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::ModuleEnd;
using velka::test::WaitUntil;
using Main = CLCTMain<KAZNOK5Profile>;
using namespace std::chrono_literals;

DeviceConfig ValidConfig() { return DeviceConfig { 0, 4, 0, 20, 4, 150 }; }

using Host = velka::test::K5HostCalls;

k5::K5CallbackTable NotingTable()
{
    k5::K5CallbackTable table {};
    table.OnModuleStatusInfo = [](void* c, const void*) {
        static_cast<Host*>(c)->Note("status");
        return 7;
    };
    table.OnScreenState = [](void* c, int id, const WCHAR* text) {
        static_cast<Host*>(c)->Note("state " + std::to_string(id) + (text && !*text ? " empty" : ""));
        return 0;
    };
    table.OnModuleKey = [](void* c, const k5::KeyRecordK2* key) {
        static_cast<Host*>(c)->Note("key " + std::to_string(key->Key));
        return 1;
    };
    return table;
}

// "COM<n>:" names `path` for the scope.
class PortVariable {
public:
    PortVariable(int port, const std::string& path)
        : m_name("VELKA_COM" + std::to_string(port))
    {
        setenv(m_name.c_str(), path.c_str(), 1);
    }
    ~PortVariable() { unsetenv(m_name.c_str()); }
    PortVariable(const PortVariable&) = delete;
    PortVariable& operator=(const PortVariable&) = delete;

private:
    std::string m_name;
};

void StatusToDisplayDB(Main& main, BYTE byte1)
{
    const BYTE status[8] = { 10, byte1, 0, 0, 0, 0, 0, 0 };
    main.DisplayDB().OnMessage(0x2001, status, sizeof status);
}

TEST(K5Main, NoTableEveryMethodGivesOne)
{
    Main main;
    main.RegisterCallbacks(nullptr, nullptr);
    const k5::ModuleStatusS4 status { 1.0, 1, 0, 0, 0xFF, 0, 0 };
    const k5::KeyRecordK2 key {};
    EXPECT_EQ(main.OnModuleStatusInfo(&status), 1);
    EXPECT_EQ(main.OnModuleKey(&key), 1);
    EXPECT_EQ(main.OnModuleIdInfo(nullptr), 1);
    EXPECT_EQ(main.OnScreenData(nullptr), 1);
    EXPECT_EQ(main.ScreenId(), 0);
}

TEST(K5Main, StatusResetBeforeTheStatusEntryEveryTime)
{
    Main main;
    Host host;
    const auto table = NotingTable();
    main.RegisterCallbacks(&table, &host);
    main.DisplayDB().SetListener(&main);
    StatusToDisplayDB(main, 0); // first flag 1
    StatusToDisplayDB(main, 0);
    StatusToDisplayDB(main, 7); // first flag 0: no reset
    EXPECT_EQ(
        host.Calls(), (std::vector<std::string> { "state 0 empty", "status", "state 0 empty", "status", "status" }));
    const k5::ModuleStatusS4 status { 1.0, 1, 0, 0, 0xFF, 0, 0 };
    EXPECT_EQ(main.OnModuleStatusInfo(&status), 7);
}

TEST(K5Main, InitRefusalsChangeNothing)
{
    Main main;
    const DeviceConfig config = ValidConfig();
    EXPECT_FALSE(main.Init(170, 115200, nullptr));
    velka::test::TraceRecorder traces;
    EXPECT_FALSE(main.Init(198, 115200, &config));
    EXPECT_EQ(traces.count("SB_LCT_MAIN : Failed to open the port."), 1);
    EXPECT_FALSE(main.SerialLink.IsRunning());
}

TEST(K5Main, FlagsZeroOneZeroBringOneResendCycle)
{
    ModuleEnd module(171);
    Main main;
    const DeviceConfig config = ValidConfig();
    ASSERT_TRUE(main.Init(171, 115200, &config));
    EXPECT_EQ(CeGetThreadPriority(GetCurrentThread()), 248);
    ASSERT_TRUE(module.WaitFor(0x1000, velka::test::CaseBudgetMs()));
    StatusToDisplayDB(main, 7); // 0
    StatusToDisplayDB(main, 0); // 1
    EXPECT_EQ(main.ResendThread().Cycles(), 0);
    const auto asked = std::chrono::steady_clock::now();
    StatusToDisplayDB(main, 7); // 0: the stored flag was 1
    ASSERT_TRUE(WaitUntil([&] { return main.ResendThread().Cycles() >= 1; }, velka::test::CaseBudgetLeft()));
    ASSERT_EQ(main.ResendThread().Cycles(), 1);
    StatusToDisplayDB(main, 0);
    StatusToDisplayDB(main, 7);
    StatusToDisplayDB(main, 0);
    StatusToDisplayDB(main, 7); // two more during the first cycle (500 ms): one more cycle
    // The cycle began after `asked`: within 500 ms of it, all four came inside it.
    const bool inside = std::chrono::steady_clock::now() - asked < 500ms;
    EXPECT_TRUE(WaitUntil([&] { return main.ResendThread().Cycles() >= 2; }, velka::test::CaseBudgetLeft()));
    Sleep(1200);
    main.Deinit();
    if (!inside)
        GTEST_SKIP() << "too slow a run to fold the requests into one cycle";
    EXPECT_EQ(main.ResendThread().Cycles(), 2);
}

TEST(K5Main, KeysLeavePacedTheNewestWinning)
{
    ModuleEnd module(172);
    Main main;
    const DeviceConfig config = ValidConfig();
    ASSERT_TRUE(main.Init(172, 115200, &config));
    ASSERT_TRUE(module.WaitFor(0x1000, velka::test::CaseBudgetMs()));
    const auto firstSent = velka::test::Clock::now();
    auto left = [&](int key) {
        for (const auto& frame : module.Frames())
            if (frame.id() == 0x1001 && frame.payload.back() == key)
                return true;
        return false;
    };
    // The first leaves at once; the wait is for a loaded machine, whose
    // transmit thread may wake after keys 2 and 3 pushed it out of the queue.
    EXPECT_TRUE(main.SendKey(1, 1, 7));
    ASSERT_TRUE(WaitUntil([&] { return left(1); }, velka::test::CaseBudgetLeft()));
    for (int key = 2; key <= 6; ++key) {
        EXPECT_TRUE(main.SendKey(key, 1, 7));
        Sleep(30);
    }
    const auto lastSent = velka::test::Clock::now();
    // The sixth key goes out last, whatever went before it.
    ASSERT_TRUE(WaitUntil([&] { return left(6); }, velka::test::CaseBudgetLeft()));
    main.Deinit();
    std::vector<ModuleEnd::Frame> keys;
    for (const auto& frame : module.Frames())
        if (frame.id() == 0x1001)
            keys.push_back(frame);
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys.front().payload, (Bytes { 0x01, 0x10, 0, 0, 0, 0, 0, 7, 1, 1 }));
    EXPECT_EQ(keys.back().payload.back(), 6); // the last key is never lost
    // The sender waits 100 ms after each key, so key i left no sooner than
    // i * 100 ms after the first call; a late reader only stamps it later.
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_GE(keys[i].time - firstSent, std::chrono::milliseconds(95) * static_cast<int>(i)) << i;
    // Six calls within their span leave at most one key per 100 ms of it, and the first.
    const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(lastSent - firstSent).count();
    EXPECT_LE(keys.size(), static_cast<std::size_t>(2 + span / 100)) << span << " ms";
}

}

namespace {

// A key queued while the module is away (its port hung up and gone) waits
// asleep: the transmit thread makes no pass until the port is back, and the
// key then leaves.
TEST(K5Main, AKeyForAGonePortWaitsAsleep)
{
    constexpr int kPort = 176;
    const std::string link = ::testing::TempDir() + "velka-k5-gone-" + std::to_string(GetCurrentProcessId());
    // Set once, before the link's thread reads it; the module comes and goes
    // as the device behind it.
    const PortVariable port(kPort, link);
    auto module = std::make_unique<ModuleEnd>(link);
    Main main;
    const DeviceConfig config = ValidConfig();
    ASSERT_TRUE(main.Init(kPort, 115200, &config));
    ASSERT_TRUE(module->WaitFor(0x1000, velka::test::CaseBudgetMs()));
    module.reset();
    ASSERT_TRUE(WaitUntil([&] { return !main.CanSendKey(); }, velka::test::CaseBudgetLeft()));
    const auto& tx = K5Library<KAZNOK5Profile>::Get().txThread;
    const int before = tx.Passes();
    EXPECT_TRUE(main.SendKey(9, 1, 7));
    ASSERT_TRUE(WaitUntil([&] { return tx.Passes() > before; }, velka::test::CaseBudgetLeft()));
    Sleep(300); // a thread that polled would pass hundreds of times here
    EXPECT_LE(tx.Passes() - before, 2);
    module = std::make_unique<ModuleEnd>(link);
    EXPECT_TRUE(module->WaitFor(0x1001, velka::test::CaseBudgetMs()));
    main.Deinit();
    // The opening wakes the key at once. The link's start-up is the clock:
    // its first refresh comes 3 s (30 paces) after the opening, so a key
    // that waits for anything but the opening comes after it, while no busy
    // machine holds a woken thread that long. Frame order, not the test's
    // clock: a late reader or test thread changes nothing.
    std::vector<Bytes> keys;
    int refreshesFirst = 0;
    for (const auto& frame : module->Frames()) {
        if (frame.id() == 0x1001)
            keys.push_back(frame.payload);
        else if (frame.id() == 0x1003 && keys.empty())
            ++refreshesFirst;
    }
    EXPECT_EQ(keys, (std::vector<Bytes> { { 0x01, 0x10, 0, 0, 0, 0, 0, 7, 1, 9 } }));
    EXPECT_EQ(refreshesFirst, 0) << "the key left after the start-up's wait, not with the port's opening";
}

// The port there when the transmit thread asks and gone by the write: every
// key it takes from `keys` (a main object whose port never opened) fails.
class PortGoneAtTheWrite : public IK5KeySource {
public:
    explicit PortGoneAtTheWrite(IK5KeySource& keys)
        : m_keys(keys)
    {
    }
    BOOL CanSendKey() const override { return TRUE; }
    BOOL SendQueuedKey() override
    {
        if (m_keys.HasQueuedKey()) {
            std::lock_guard lock(m_mutex);
            m_taken.push_back(velka::test::Clock::now());
        }
        return m_keys.SendQueuedKey();
    }
    BOOL HasQueuedKey() const override { return m_keys.HasQueuedKey(); }
    // When each key was taken.
    std::vector<velka::test::Clock::time_point> Taken()
    {
        std::lock_guard lock(m_mutex);
        return m_taken;
    }

private:
    IK5KeySource& m_keys;
    std::mutex m_mutex;
    std::vector<velka::test::Clock::time_point> m_taken;
};

// A key whose write fails is lost, not retried, and the next still waits
// the pace after it.
TEST(K5TxThread, AFailedWriteKeepsThePace)
{
    CLCTMain<KAZNOSORProfile> main; // a queue that holds both keys
    EXPECT_TRUE(main.SendKey(1, 1, 7));
    EXPECT_TRUE(main.SendKey(2, 1, 7));
    PortGoneAtTheWrite owner(main);
    CK5TxThread<false> tx;
    tx.SetOwner(&owner);
    ASSERT_TRUE(tx.Start());
    ASSERT_TRUE(WaitUntil([&] { return owner.Taken().size() >= 2; }, velka::test::CaseBudgetLeft()));
    tx.Stop();
    const auto taken = owner.Taken();
    EXPECT_EQ(taken.size(), 2u);
    EXPECT_FALSE(main.HasQueuedKey());
    // The pace's wait counts whole milliseconds.
    const auto pace = std::chrono::milliseconds(CK5TxThread<false>::kPaceMs - 1);
    EXPECT_GE(taken[1] - taken[0], pace)
        << std::chrono::duration_cast<std::chrono::microseconds>(taken[1] - taken[0]).count() << " us";
}

// Keep-alive, resend, transmit and the host's keys at once: frames never
// interleave, so every one passes its check.
TEST(K5Main, AllSendersAtOnceKeepEveryFrameWhole)
{
    ModuleEnd module(174);
    Main main;
    const DeviceConfig config = ValidConfig();
    ASSERT_TRUE(main.Init(174, 115200, &config));
    // After the start-up, whose sends do not read the port.
    ASSERT_GE(module.WaitFrames(3 + 10 + 4, velka::test::CaseBudgetMs()).size(), 17u);
    module.Clear();
    std::thread host([&] {
        for (int key = 0; key < 200; ++key) {
            main.SendKey(key, 1, 0);
            Sleep(2);
        }
    });
    for (int round = 0; round < 6; ++round) {
        module.Send(0x2001, { 10, 0, 0, 0, 0, 0, 0, 0 }); // flag 1
        module.Send(0x2001, { 10, 7, 0, 0, 0, 0, 0, 0 }); // then 0: a resend
        Sleep(150);
    }
    host.join();
    int keys = 0, refreshes = 0;
    auto count = [&] {
        keys = refreshes = 0;
        for (const auto& frame : module.Frames()) {
            keys += frame.id() == 0x1001 ? 1 : 0;
            refreshes += frame.id() == 0x1003 ? 1 : 0;
        }
        return keys > 2 && refreshes > 0; // at least one resend
    };
    EXPECT_TRUE(WaitUntil(count, velka::test::CaseBudgetLeft())) << keys << " keys, " << refreshes << " refreshes";
    main.Deinit();
    EXPECT_EQ(module.BadFrames(), 0);
}

}
