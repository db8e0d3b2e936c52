// What sets the K5 builds apart in their main object, over representative
// builds: layouts A and B, own and library decoder, key queues of 2 and 4,
// the four-argument OnScreenState; display codes, the updates that resend the
// configuration at once, two objects sharing one library's state.
#include "KAZNOK5/Main/LCTMain.h"
#include "platform/serial/Comm.h"
#include "tests/KAZNOK5/K5Config.h"
#include "tests/KAZNOK5/K5HostCalls.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::ModuleEnd;

using velka::test::kK5Config;
constexpr int kBuildPort = 180;

using Host = velka::test::K5HostCalls;

// A message as the serial thread delivers it: under the library's lock.
template <class Main>
void Deliver(Main& main, WORD id, const Bytes& data)
{
    std::lock_guard delivery(Main::Library::Get().delivery);
    main.OnMessage(id, data.data(), static_cast<int>(data.size()));
}
// A status message; byte 1 of 0 is first flag 1.
template <class Main>
void Status(Main& main, BYTE byte1)
{
    Deliver(main, 0x2001, { 10, byte1, 0, 0, 0, 0, 0, 0 });
}

int Count(ModuleEnd& module, WORD id)
{
    int count = 0;
    for (const auto& frame : module.Frames())
        count += frame.id() == id ? 1 : 0;
    return count;
}

// A frame the module end sees between steps, to tell which step sent what.
template <class Main>
void Marker(Main& main, ModuleEnd& module, BYTE step)
{
    const BYTE marker[3] = { 0xEE, 0xEE, step };
    main.SerialLink.Send(marker, sizeof marker);
    const bool arrived = velka::test::WaitUntil(
        [&] {
            for (const auto& frame : module.Frames())
                if (frame.id() == 0xEEEE && frame.payload.size() == 3 && frame.payload[2] == step)
                    return true;
            return false;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(10));
    EXPECT_TRUE(arrived) << "marker " << +step << " never arrived";
}

template <class Main>
bool WaitForCycles(Main& main, int cycles)
{
    return velka::test::WaitUntil([&] { return main.ResendThread().Cycles() >= cycles; }, std::chrono::seconds(10),
        std::chrono::milliseconds(10));
}

// What the module got, in order: markers as "|", every other frame as
// `name` gives it ("" leaves it out).
template <class Name>
std::string Sequence(ModuleEnd& module, Name&& name)
{
    std::string text;
    for (const auto& frame : module.Frames())
        text += frame.id() == 0xEEEE ? std::string("|") : std::string(name(frame));
    return text;
}

std::string Refresh(const ModuleEnd::Frame& frame) { return frame.id() == 0x1003 ? "r" : ""; }

// After the start-up's four refreshes; what the module got is forgotten.
template <class Profile>
void WaitForStartup(ModuleEnd& module)
{
    velka::test::WaitUntil(
        [&] { return Count(module, 0x1003) >= 4; }, std::chrono::seconds(10), std::chrono::milliseconds(10));
    ASSERT_EQ(Count(module, 0x1003), 4) << Profile::kLibraryName;
    module.Clear();
}

template <class Profile>
void ResetLibrary()
{
    auto& library = K5Library<Profile>::Get();
    library.storedFlag = -1;
    library.displayCode = 0;
}

template <class Profile>
class K5Build : public ::testing::Test {
protected:
    using Main = CLCTMain<Profile>;
    void SetUp() override { ResetLibrary<Profile>(); }
    // The host notes every entry `main` calls.
    void Listen(Main& main) { main.RegisterCallbacks(&m_table, &m_host); }

    Host m_host;
    const typename Profile::Table m_table = velka::test::K5CallTable<typename Profile::Table>();
};

using Builds = ::testing::Types<KAZNOALPProfile, KAZNOLCTProfile, KAZNOK5Profile, KAZNOK7LProfile, KAZNORAYCProfile,
    KAZNOSORProfile>;
// No name generator: CTest names a typed case by its type only when
// GoogleTest numbers the suite.
TYPED_TEST_SUITE(K5Build, Builds);

TYPED_TEST(K5Build, InitRefusalsAndANullTable)
{
    typename TestFixture::Main main;
    EXPECT_FALSE(main.Init(kBuildPort, 115200, nullptr));
    {
        velka::test::TraceRecorder traces;
        EXPECT_FALSE(main.Init(198, 115200, &kK5Config));
        EXPECT_EQ(traces.count("SB_LCT_MAIN : Failed to open the port."), 1);
    }
    EXPECT_FALSE(main.SerialLink.IsRunning());
    EXPECT_TRUE(main.RegisterCallbacks(nullptr, nullptr));
    typename TestFixture::Main::Listener::Status status {};
    status.FirstFlag = 1;
    EXPECT_EQ(main.OnModuleStatusInfo(&status), 1);
    EXPECT_EQ(main.OnModuleKey(nullptr), 1);
    EXPECT_EQ(main.OnModuleVersion(nullptr), 1);
    EXPECT_EQ(main.OnModuleIdInfo(nullptr), 1);
    EXPECT_EQ(main.OnScreenData(nullptr), 1);
    EXPECT_EQ(main.OnDisplayCode200E(5), 1);
}

TYPED_TEST(K5Build, StatusResetComesBeforeTheStatusEntry)
{
    using Profile = TypeParam;
    typename TestFixture::Main main;
    this->Listen(main);
    main.DisplayDB().SetListener(&main);
    Status(main, 0); // first flag 1
    Status(main, 0);
    Status(main, 7); // first flag 0: no reset
    std::vector<std::string> expected;
    if constexpr (Profile::kLayoutA) {
        const std::string reset = "state 0 empty id 0";
        if constexpr (Profile::kTemplateBuild == k5::ETemplateBuild::Lacetti) // from state -1 once, not from 0
            expected = { reset, "status", "status", "status" };
        else
            expected = { reset, "status", reset, "status", "status" };
    } else {
        const std::string reset = Profile::kHasDisplayCode ? "state 0 0 0 empty" : "state 0 empty";
        expected = { reset, "status", reset, "status", "status" };
        EXPECT_EQ(main.ScreenId(), 0);
    }
    EXPECT_EQ(this->m_host.Calls(), expected);
}

// A blank screen matches nothing: layout B reports screen 0 once after
// start, before the screen entry, with the entry of its table's type
// (four arguments in KAZNORAYC); layout A has no state to report.
TYPED_TEST(K5Build, ScreenRecognisedBeforeTheScreenEntry)
{
    using Profile = TypeParam;
    typename TestFixture::Main main;
    this->Listen(main);
    const auto record = std::make_unique<typename TestFixture::Main::Listener::Screen>();
    record->ScreenLength = 1;
    main.OnScreenData(record.get());
    main.OnScreenData(record.get());
    std::vector<std::string> expected { "screen", "screen" };
    if constexpr (!Profile::kLayoutA)
        expected.insert(expected.begin(), Profile::kHasDisplayCode ? "state 0 0 0 empty" : "state 0 empty");
    EXPECT_EQ(this->m_host.Calls(), expected);
}

// Init where the build sets its priority and queue sizes, then flags 0, 1,
// 0 bring one resend.
TYPED_TEST(K5Build, FlagsZeroOneZeroBringOneResend)
{
    ModuleEnd module(kBuildPort);
    typename TestFixture::Main main;
    // Init on a thread of its own: 248 there where the build sets it.
    int priority = 0;
    BOOL initialised = FALSE;
    std::thread([&] {
        initialised = main.Init(kBuildPort, 115200, &kK5Config);
        priority = CeGetThreadPriority(GetCurrentThread());
    }).join();
    ASSERT_TRUE(initialised);
    EXPECT_EQ(priority == 248, TypeParam::kInitPriority == 248);
    // The queue-size builds give the driver 16384 bytes each way (the serial
    // thread opens the port and then sizes its queues).
    const DWORD queue = TypeParam::Link::kPortRevision.open == EOpenRevision::QueueSize ? 16384 : 0;
    COMMPROP properties {};
    velka::test::WaitUntil(
        [&] {
            return GetCommProperties(main.SerialLink.GetPortHandle(), &properties)
                && properties.dwCurrentRxQueue == queue;
        },
        std::chrono::seconds(3));
    EXPECT_EQ(properties.dwCurrentRxQueue, queue);
    EXPECT_EQ(properties.dwCurrentTxQueue, queue);
    Status(main, 7); // 0, from the stored -1
    Status(main, 0); // 1
    Status(main, 7); // 0 after 1: the one resend
    ASSERT_TRUE(WaitForCycles(main, 1));
    main.Deinit();
    EXPECT_EQ(main.ResendThread().Cycles(), 1);
}

// Keys pushed before Init: a queue of 2 keeps the newest, one of 4 all three.
TYPED_TEST(K5Build, KeysQueuedBeforeInit)
{
    using Profile = TypeParam;
    typename TestFixture::Main main;
    if constexpr (Profile::kLayoutA) {
        EXPECT_FALSE(main.SendKey(0x15, 1, 7));
    } else {
        ModuleEnd module(kBuildPort);
        EXPECT_TRUE(main.SendKey(0x15, 1, 7));
        EXPECT_TRUE(main.SendKey(0x16, 0, 0));
        EXPECT_TRUE(main.SendKey(0x1FF, 2, 0));
        ASSERT_TRUE(main.Init(kBuildPort, 115200, &kK5Config));
        std::vector<Bytes> expected;
        if (Profile::kKeyQueueCapacity == 4) {
            expected.push_back({ 0x01, 0x10, 0, 0, 0, 0, 0, 0x07, 0x01, 0x15 });
            expected.push_back({ 0x01, 0x10, 0, 0, 0, 0, 0, 0x00, 0x00, 0x16 });
        }
        expected.push_back({ 0x01, 0x10, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFF });
        // The last one, then a pass more in which nothing else leaves.
        for (int i = 0; i < 1000 && Count(module, 0x1001) < static_cast<int>(expected.size()); ++i)
            Sleep(10);
        Sleep(150);
        main.Deinit();
        std::vector<Bytes> keys;
        for (const auto& frame : module.Frames())
            if (frame.id() == 0x1001)
                keys.push_back(frame.payload);
        EXPECT_EQ(keys, expected);
    }
}

// A new display code goes to the host and brings two refreshes; without the
// entry nothing is sent or remembered.
TEST(K5DisplayCode, NewCodesBringTwoRefreshes)
{
    using Main = CLCTMain<KAZNORAYCProfile>;
    ResetLibrary<KAZNORAYCProfile>();
    ModuleEnd module(kBuildPort);
    Main main;
    Host host;
    const auto table = velka::test::K5CallTable<k5::K5CallbackTableFlags>();
    main.RegisterCallbacks(&table, &host);
    ASSERT_TRUE(main.Init(kBuildPort, 115200, &kK5Config));
    WaitForStartup<KAZNORAYCProfile>(module);
    BYTE step = 0;
    for (BYTE code : { 0, 5, 5, 3 }) {
        Deliver(main, 0x200E, { code });
        Marker(main, module, step++);
    }
    const auto unset = velka::test::K5CallTable<k5::K5CallbackTableFlags>(false);
    main.RegisterCallbacks(&unset, &host);
    for (BYTE code : { 9, 3 }) {
        Deliver(main, 0x200E, { code });
        Marker(main, module, step++);
    }
    main.Deinit();
    EXPECT_EQ(Sequence(module, Refresh), "|rr||rr|||");
    EXPECT_EQ(host.Calls(), (std::vector<std::string> { "code 0", "code 5", "code 5", "code 3" }));
    EXPECT_EQ(K5Library<KAZNORAYCProfile>::Get().displayCode, 3);
}

// The updates' rounds decide where keep-alives fall: none inside them, so
// each runs once and every frame it sees is one of its own.
constexpr DWORD kNoKeepAliveMs = 3600000;
// Longer than the start-up's last pause and than a keep-alive put too short.
constexpr DWORD kKeepAliveStretchMs = 500;

// The variation and the configuration at once; the variation again in the
// next burst (here a resend's). KAZNOI40 sends no variation.
template <class Profile>
void ExpectVariationResent(bool variationSent)
{
    ModuleEnd module(kBuildPort);
    CLCTMain<Profile> main;
    main.SerialLink.SetKeepAliveMs(kNoKeepAliveMs);
    ASSERT_TRUE(main.Init(kBuildPort, 115200, &kK5Config));
    WaitForStartup<Profile>(module);
    EXPECT_FALSE(main.UpdateAudioVariation(nullptr));
    Marker(main, module, 0);
    const k5::AudioVariation variation { 0x100A, 0x05 };
    EXPECT_TRUE(main.UpdateAudioVariation(&variation));
    Marker(main, module, 1);
    Status(main, 7); // flags 0, 1, 0: a resend
    Status(main, 0);
    Status(main, 7);
    ASSERT_TRUE(WaitForCycles(main, 1));
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    main.Deinit();
    const std::string sequence = Sequence(module, [](const ModuleEnd::Frame& frame) -> std::string {
        if (frame.id() == 0x1009)
            return "c";
        if (frame.id() == 0x100A && frame.payload == Bytes { 0x0A, 0x10, 0x05 })
            return "v";
        return Refresh(frame);
    });
    EXPECT_EQ(sequence, variationSent ? "|cv|cvr" : "|c|cr") << Profile::kLibraryName;
}

TEST(K5Updates, AudioVariationResendsTheConfigurationAtOnce)
{
    ExpectVariationResent<KAZNOK7LProfile>(true);
    ExpectVariationResent<KAZNOI40Profile>(false);
}

// ParamA of each configuration sent.
TEST(K5Updates, ParamsResendTheConfigurationAtOnceWhenValid)
{
    ModuleEnd module(kBuildPort);
    CLCTMain<KAZNOSORProfile> main;
    main.SerialLink.SetKeepAliveMs(kNoKeepAliveMs);
    ASSERT_TRUE(main.Init(kBuildPort, 115200, &kK5Config));
    WaitForStartup<KAZNOSORProfile>(module);
    EXPECT_FALSE(main.UpdateParams(nullptr));
    Marker(main, module, 0);
    DeviceConfig invalid = kK5Config;
    invalid.VehicleIndex = 200;
    EXPECT_TRUE(main.UpdateParams(&invalid));
    Marker(main, module, 1);
    DeviceConfig changed = kK5Config;
    changed.ParamA = 9;
    EXPECT_TRUE(main.UpdateParams(&changed));
    Marker(main, module, 2);
    // The steps above may all fall in the start-up's last pause; this stretch
    // of the running link shows a keep-alive that came inside the round.
    Sleep(kKeepAliveStretchMs);
    Marker(main, module, 3);
    main.Deinit();
    const std::string sequence = Sequence(module, [](const ModuleEnd::Frame& frame) {
        return frame.id() == 0x1009 ? std::string("c") + std::to_string(frame.payload.at(6)) : std::string();
    });
    EXPECT_EQ(sequence, "||c9||");
}

// Two objects of a library with a shared decoder and transmit thread, while
// both modules talk: the one removed gets no entry afterwards, and when the
// other owns the transmit thread its keys still leave.
TEST(K5TwoObjects, EitherRemovedWhileTheOtherTalks)
{
    using Main = CLCTMain<KAZNOK7LProfile>;
    for (const bool removeLast : { true, false }) {
        ModuleEnd moduleA(181), moduleB(182);
        auto first = std::make_unique<Main>();
        auto second = std::make_unique<Main>();
        Host hostA, hostB;
        const auto table = velka::test::K5CallTable<k5::K5CallbackTable>();
        first->RegisterCallbacks(&table, &hostA);
        second->RegisterCallbacks(&table, &hostB);
        ASSERT_TRUE(first->Init(181, 115200, &kK5Config));
        ASSERT_TRUE(second->Init(182, 115200, &kK5Config)); // listener and owner now
        std::atomic<bool> talking { true };
        std::thread modules([&] {
            while (talking) {
                moduleA.Send(0x2003, { 1, 1, 0, 0, 0 });
                moduleB.Send(0x2003, { 2, 1, 0, 0, 0 });
                Sleep(2);
            }
        });
        for (int i = 0; i < 1000 && hostB.Calls().empty(); ++i)
            Sleep(10);
        ASSERT_FALSE(hostB.Calls().empty());
        Host& removedHost = removeLast ? hostB : hostA;
        (removeLast ? second : first).reset();
        const auto afterRemove = removedHost.Calls().size();
        if (!removeLast) {
            moduleB.Clear();
            EXPECT_TRUE(second->SendKey(0x21, 1, 0));
            EXPECT_TRUE(moduleB.WaitFor(0x1001, velka::test::CaseBudgetMs()));
        } else {
            Sleep(100);
        }
        talking = false;
        modules.join();
        EXPECT_EQ(removedHost.Calls().size(), afterRemove) << removeLast;
        first.reset();
        second.reset();
    }
}

// Stop lets the pass in progress end (the cycle's refresh leaves) and starts
// no other, though a request waits.
TEST(K5Threads, StopWaitsForThePassInProgressOnly)
{
    ModuleEnd module(kBuildPort);
    CLCTMain<KAZNOK7LProfile> main;
    ASSERT_TRUE(main.Init(kBuildPort, 115200, &kK5Config));
    WaitForStartup<KAZNOK7LProfile>(module);
    main.ResendThread().RequestResend();
    ASSERT_TRUE(WaitForCycles(main, 1));
    main.ResendThread().RequestResend();
    main.ResendThread().Stop();
    EXPECT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    main.Deinit();
    EXPECT_EQ(main.ResendThread().Cycles(), 1);
    EXPECT_EQ(Count(module, 0x1003), 1);
}

}
