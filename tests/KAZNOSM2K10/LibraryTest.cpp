// The SM link on a pseudo-terminal, the main object's refusals, both
// libraries end to end (loaded side by side, each against the simulator
// playing its scenario) and objects that share the library's records.
#include "CEDLLCommonFiles/KAZNOSM2K10DLL.h"
#include "KAZNOSM2K10/Main/SM2K10Main.h"
#include "platform/Text.h"
#include "platform/module/Module.h"
#include "tests/KAZNOSM2K10/SmLibraries.h"
#include "tests/support/ExportedNames.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/StallProbe.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/ModuleTexts.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"
#include "tools/velka-sim/SmDisplayMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::ModuleEnd;

// Maker 9, vehicle 20, A 64, B 4999: the edge of the family's tables.
DeviceConfig EdgeConfig() { return DeviceConfig { 0, 9, 1, 20, 64, 4999 }; }

TEST(SmLink, ConfigurationBlocksTheTablesTake)
{
    const auto valid = [](DeviceConfig config) {
        // EdgeConfig leaves the message id at 0; the block is checked with the id it is sent
        // under.
        config.MessageId = 0x1009;
        return IsValidDeviceConfig(&config, sm::kTables) != FALSE;
    };
    EXPECT_TRUE(valid(EdgeConfig()));
    // Each change moves one field just past its limit, so together with the accepted edge above
    // the rows pin the exact bounds. ParamB is refused at both ends, 0 and 5000.
    for (auto change : std::vector<void (*)(DeviceConfig&)> {
             [](DeviceConfig& c) { c.MakerIndex = 10; },
             [](DeviceConfig& c) { c.VehicleIndex = 21; },
             [](DeviceConfig& c) { c.ParamA = 65; },
             [](DeviceConfig& c) { c.ParamB = 0; },
             [](DeviceConfig& c) { c.ParamB = 5000; },
         }) {
        // A new copy for each change, so a refusal comes from that one field alone.
        DeviceConfig config = EdgeConfig();
        change(config);
        EXPECT_FALSE(valid(config));
    }
}

// Never early; at most 250 ms late, besides what the machine's stalls took
// (StallProbe), in one of three runs.
TEST(SmLink, StartupAndKeepAliveOnTheirTimeline)
{
    constexpr int kPort = 241;
    constexpr int kLateMs = 250;
    constexpr int kRuns = 3;
    // Each frame's id with its time in ms after the start: three frames at 200 and the first two
    // ids again at 5000.
    const std::vector<std::pair<WORD, int>> expected { { 0x1000, 200 }, { 0x1009, 200 }, { 0x1003, 200 },
        { 0x1000, 5000 }, { 0x1009, 5000 } };
    std::string late;
    // Lateness may be the machine's fault, so it gets three tries; wrong ids, early frames or a
    // wrong payload fail at once.
    for (int run = 0; run < kRuns; ++run) {
        // The module's end of the port is made before the link starts and, being declared first,
        // is destroyed after the link.
        ModuleEnd module(kPort);
        CStoppableLock delivery;
        CSM2K10Serial link(delivery);
        link.SetDeviceConfig(EdgeConfig());
        link.SetPort(kPort, 115200);
        velka::test::StallProbe stalls;
        // Taken before Start, so the link's own waiting cannot have begun earlier and a measured
        // time is not too short.
        const auto started = velka::test::Clock::now();
        ASSERT_TRUE(link.Start());
        const auto frames = module.WaitFrames(5, velka::test::CaseBudgetMs());
        link.Stop();
        const int allowedMs = kLateMs + stalls.StalledMs();
        // An ASSERT, because the loop below indexes the frames and would read past the end of a
        // shorter list.
        ASSERT_EQ(frames.size(), 5u);
        // Cleared in each run, so the check at the end judges the last run only.
        late.clear();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            // Stamped when read, after it left: never before its time.
            const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(frames[i].time - started).count();
            EXPECT_EQ(frames[i].id(), expected[i].first) << "frame " << i;
            EXPECT_GE(at, expected[i].second - 30) << "frame " << i << " early";
            // Collected instead of failed here, since a failure recorded in one run could not be
            // taken back by a better one.
            if (at > expected[i].second + allowedMs)
                late += "frame " + std::to_string(i) + " at " + std::to_string(at) + " ms; ";
        }
        // The values of two bytes go low byte first: 0x1009 is 0x09, 0x10 and 4999, which is
        // 0x1387, is 0x87, 0x13.
        EXPECT_EQ(frames[1].payload, (Bytes { 0x09, 0x10, 9, 1, 20, 0, 64, 0x87, 0x13 }));
        if (late.empty() || HasFailure())
            break;
    }
    EXPECT_EQ(late, "") << "more than " << kLateMs << " ms late in " << kRuns << " runs";
}

TEST(SmLink, InvalidConfigurationLeavesTheHelloAndAStopWithoutPortIsQuick)
{
    constexpr int kPort = 242;
    {
        ModuleEnd module(kPort);
        CStoppableLock delivery;
        CSM2K10Serial link(delivery);
        DeviceConfig config = EdgeConfig();
        // One past the last vehicle of the tables, so the whole configuration block is invalid.
        config.VehicleIndex = 21;
        link.SetDeviceConfig(config);
        link.SetPort(kPort, 115200);
        ASSERT_TRUE(link.Start());
        // 0x1003 is the last of the startup frames. Once it is here, a 0x1009 would have arrived
        // before it, so its absence below is certain.
        ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
        link.Stop();
        std::vector<WORD> ids;
        for (const auto& frame : module.Frames())
            ids.push_back(frame.id());
        // The link still starts and sends its other frames; just the block that failed the check
        // is held back.
        EXPECT_EQ(ids, (std::vector<WORD> { 0x1000, 0x1003 }));
    }
    CStoppableLock delivery;
    CSM2K10Serial link(delivery);
    link.SetPort(243, 115200); // no such port
    // Start succeeds although the port does not exist, because the thread opens it later and keeps
    // trying.
    ASSERT_TRUE(link.Start());
    // Gives the thread time to fail its first open and reach the wait that the stop has to
    // interrupt.
    Sleep(50);
    // The stop ends the thread's wait for the port: one that sat the wait out
    // would take most of its 1000 ms on any machine, so half of it bounds the
    // stop, less what a loaded machine held the process meanwhile.
    velka::test::StallProbe stalls;
    const auto stopping = velka::test::Clock::now();
    link.Stop();
    const auto tookMs
        = std::chrono::duration_cast<std::chrono::milliseconds>(velka::test::Clock::now() - stopping).count();
    EXPECT_LT(tookMs - stalls.StalledMs(), static_cast<long>(sm::LinkProfile::kPortRetryMs / 2));
}

TEST(SmMain, InitRefusalsChangeNothing)
{
    CSM2K10Main<KAZNORSMProfile> main;
    const DeviceConfig config = EdgeConfig();
    velka::test::TraceRecorder traces;
    EXPECT_FALSE(main.Init(244, 115200, nullptr));
    // Unlike Start on the link, Init reports a port that cannot be opened and leaves no thread
    // running behind it.
    EXPECT_FALSE(main.Init(244, 115200, &config)); // no such port
    // One trace for two refusals: the null configuration was turned down before a port was tried.
    EXPECT_EQ(traces.count("SB_SM2K10_MAIN : Failed to open the port."), 1);
    EXPECT_FALSE(main.SerialLink.IsRunning());
    ModuleEnd module(245);
    // The same object can be used after its refusals, so they left nothing half started.
    ASSERT_TRUE(main.Init(245, 115200, &config));
    EXPECT_FALSE(main.Init(245, 115200, &config)); // already running: 4 at the export
    // Deinit succeeds, so the refused second Init did not stop the link that was running.
    EXPECT_TRUE(main.Deinit());
}

// --- Both libraries through dlopen ---

std::string LibraryPath(const char* name) { return std::string(VELKA_BIN_DIR) + "/" + name + ".so"; }

// One loaded library and its four exports. Each library has its own set, as both export the same
// names.
struct Api {
    HMODULE module { nullptr };
    sm::CreateFn Create {};
    sm::InitFn Init {};
    sm::RegisterCallbacksFn RegisterCallbacks {};
    sm::RemoveFn Remove {};

    bool Load(const std::string& path)
    {
        // The path is UTF-8 and the loader's wide form takes UTF-16.
        module = LoadLibraryW(platform::Utf8ToUtf16(path).c_str());
        if (!module)
            return false;
        Create = reinterpret_cast<sm::CreateFn>(GetProcAddress(module, sm::kCreateName));
        Init = reinterpret_cast<sm::InitFn>(GetProcAddress(module, sm::kInitName));
        RegisterCallbacks
            = reinterpret_cast<sm::RegisterCallbacksFn>(GetProcAddress(module, sm::kRegisterCallbacksName));
        Remove = reinterpret_cast<sm::RemoveFn>(GetProcAddress(module, sm::kRemoveName));
        // A library that lacks one of the exports counts as not loaded, so no test calls a null
        // pointer.
        return Create && Init && RegisterCallbacks && Remove;
    }
};

// Every entry as one line with its arguments; the records' addresses kept.
struct Host {
    // The entries are called from the library's thread while the test's thread searches the lines.
    std::mutex mutex;
    std::vector<std::string> calls;
    const void* version { nullptr };
    const void* text { nullptr };
    // Set before Init, because the command entry calls back into the library through them.
    sm::RemoveFn remove {};
    sm::InitFn init {};
    int id { -1 };
    // Stays -1 until the command entry has run and stored what the refused call returned.
    int removeInEntry { -1 };
    int initInEntry { -1 };

    void Add(std::string line)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(line));
    }
    bool Has(const std::string& line)
    {
        std::lock_guard lock(mutex);
        return std::find(calls.begin(), calls.end(), line) != calls.end();
    }
    // Polls every 10 ms for up to 5 seconds. Lines are added and not removed, so one that came
    // before the call is found too.
    bool WaitFor(const std::string& line)
    {
        return velka::test::WaitUntil(
            [&] { return Has(line); }, std::chrono::seconds(5), std::chrono::milliseconds(10));
    }
};

// The library passes back the pointer given at registration; it has to be a Host that outlives the
// calls.
Host* Of(void* context) { return static_cast<Host*>(context); }

// The lambdas capture nothing and so convert to plain function pointers; whatever they need comes
// through the context.
sm::SM2K10CallbackTable Table()
{
    sm::SM2K10CallbackTable table {};
    table.OnModuleVersion = [](void* c, const sm::ModuleVersionInfo* r) {
        Of(c)->version = r;
        Of(c)->Add("version " + platform::Utf16ToUtf8(platform::ReadText(&r->ModuleVersionText)));
        return 1;
    };
    table.OnModuleIdInfo = [](void* c, const sm::ModuleIdInfo* r) {
        Of(c)->Add("id " + std::to_string(r->VehicleIndex));
        return 1;
    };
    table.OnDisplayText = [](void* c, const void* r) {
        // The record's layout differs between the profiles, so the entry gets a plain pointer and
        // reads the head through a common type.
        const auto* head = static_cast<const sm::DisplayTextHead*>(r);
        Of(c)->text = r;
        // Field 2 of the first line: lines of type A start at field 1, and the messages here leave
        // their first field empty.
        Of(c)->Add("text " + std::to_string(head->Kind) + " "
            + platform::Utf16ToUtf8(platform::ReadText(&head->Lines[0].Texts[2])));
        return 1;
    };
    table.OnDisplayText2 = [](void* c, const sm::DisplayText2Info* r) {
        Of(c)->Add("text2 " + std::to_string(r->CursorLow) + " " + std::to_string(r->CursorHigh));
        return 1;
    };
    table.OnDisplayText3 = [](void* c, const sm::DisplayText3Info* r) {
        Of(c)->Add("text3 " + platform::Utf16ToUtf8(platform::ReadText(&r->Lines[1].Texts[0])));
        return 1;
    };
    table.OnDisplayCommand = [](void* c) {
        Host* host = Of(c);
        // Inside its own entry an object refuses Init and Remove.
        host->removeInEntry = host->remove(host->id);
        const DeviceConfig config = EdgeConfig();
        host->initInEntry = host->init(host->id, 1, 115200, &config);
        // Added after both results are stored. The test waits for this line before it reads them,
        // so the order matters.
        host->Add("command");
        return 1;
    };
    table.OnModuleStatusInfo = [](void* c, const sm::ModuleStatusInfo* r) {
        Of(c)->Add("status " + std::to_string(r->IlluminationOn) + " " + std::to_string(r->IlluminationLevel));
        return 1;
    };
    table.OnCan5B8 = [](void* c) { return Of(c)->Add("5B8"), 1; };
    table.OnCan58F2 = [](void* c, int flag, BYTE value) {
        return Of(c)->Add("58F2 " + std::to_string(flag) + " " + std::to_string(value)), 1;
    };
    table.OnCan558 = [](void* c, int state, const sm::ModuleStatusInfo* r) {
        return Of(c)->Add("558 " + std::to_string(state) + " " + std::to_string(r->Flag558)), 1;
    };
    table.OnCan58F
        = [](void* c, int a, BYTE b) { return Of(c)->Add("58F " + std::to_string(a) + " " + std::to_string(b)), 1; };
    table.OnKeyEvent = [](void* c, int low, int high) {
        return Of(c)->Add("key " + std::to_string(low) + " " + std::to_string(high)), 1;
    };
    return table;
}

// One library on its own port, against the simulator playing its scenario.
struct LibraryRun {
    Api api;
    Host host;
    // Registered by address, so it stays here beside the host for as long as the library may call
    // it.
    sm::SM2K10CallbackTable table = Table();
    // The simulator gets a pointer to the scenario. Declared before the module, it is destroyed
    // after it.
    velka::sim::Scenario scenario;
    std::unique_ptr<velka::test::RunningSimulator> module;

    // A failed ASSERT ends this function but not the test that called it.
    void Start(const char* name, const char* scenarioFile, int port)
    {
        ASSERT_TRUE(api.Load(LibraryPath(name)));
        const velka::sim::Profile* profile = velka::sim::FindProfile(name);
        ASSERT_NE(profile, nullptr);
        std::vector<std::string> errors;
        ASSERT_TRUE(velka::sim::ParseScenario(
            velka::test::ReadFileBytes(std::string(VELKA_SOURCE_DIR) + "/tools/velka-sim/" + scenarioFile),
            scenarioFile, scenario, errors, *profile));
        velka::sim::SimulatorOptions options;
        options.profile = profile;
        options.announceMs = 0;
        options.lingerMs = 100;
        // The simulator has to own the port before Init runs, as Init refuses a port that cannot
        // be opened.
        module
            = std::make_unique<velka::test::RunningSimulator>(port, velka::sim::ModuleIdentity {}, options, &scenario);
        int id = -1;
        ASSERT_EQ(api.Create(&id), sm::kOk);
        host.id = id;
        host.remove = api.Remove;
        host.init = api.Init;
        // Registered before Init, so that no message is decoded while there is no table to report
        // it to.
        ASSERT_EQ(api.RegisterCallbacks(id, &table, &host), sm::kOk);
        const DeviceConfig config { 0, 4, 1, 13, 4, 150 };
        ASSERT_EQ(api.Init(id, port, 115200, &config), sm::kOk);
    }
};

// The lines both scenarios have to produce. Their order is not checked, as WaitFor looks through
// the whole list. The text entry is missing here and is checked by itself.
const std::vector<std::string> kEveryEntry {
    "version 1.2",
    "id 13", // the simulator announces a vehicle inside the tables
    "status 0 0",
    "text2 2 1",
    "text2 3 2",
    "text3 TWO",
    "command",
    "5B8",
    "58F2 1 3",
    "558 1 1",
    "58F 1 1",
    "key 5 10",
    "status 1 500",
};

TEST(SmLibrary, ExportsExactlyFourNames)
{
    // Compared as whole sets, so a surplus export fails the test just as a missing one does.
    const std::set<std::string> four { "KAZNOSM2K10_Create", "KAZNOSM2K10_Init", "KAZNOSM2K10_RegisterCallbacks",
        "KAZNOSM2K10_Remove" };
    for (const char* library : velka::test::kSmLibraries)
        EXPECT_EQ(velka::test::ExportedNames(LibraryPath(library)), four) << library;
}

TEST(SmLibrary, BothLibrariesSideBySideEndToEnd)
{
    LibraryRun rsm2013;
    LibraryRun rsm;
    rsm2013.Start("KAZNORSM2013", "rsm2013.scn", 246);
    // Both libraries run before the first wait, so their threads work at the same time in one
    // process.
    rsm.Start("KAZNORSM", "rsm.scn", 247);
    for (LibraryRun* run : { &rsm2013, &rsm }) {
        for (const std::string& line : kEveryEntry)
            EXPECT_TRUE(run->host.WaitFor(line)) << line;
    }
    // Checked without a wait, after the loop has waited for the lines above.
    EXPECT_TRUE(rsm2013.host.Has("text 1 RADIO"));
    EXPECT_TRUE(rsm.host.Has("text 1 RADIO"));
    EXPECT_EQ(rsm2013.host.removeInEntry, sm::kInitFailed);
    EXPECT_EQ(rsm2013.host.initInEntry, sm::kInitFailed);
    // The same names, two libraries: their own objects and records.
    EXPECT_NE(rsm2013.host.version, rsm.host.version);
    // Equal addresses would mean that the loader had merged the same-named records of the two
    // libraries, and one module's text would overwrite the other's.
    EXPECT_NE(rsm2013.host.text, rsm.host.text);

    // The export's edges.
    Api& api = rsm.api;
    const DeviceConfig config = EdgeConfig();
    // An id that was never handed out is recognized before the other arguments matter.
    EXPECT_EQ(api.Init(-5, 1, 115200, &config), sm::kNoSuchId);
    EXPECT_EQ(api.RegisterCallbacks(-5, nullptr, nullptr), sm::kNoSuchId);
    EXPECT_EQ(api.Init(rsm.host.id, 247, 115200, nullptr), sm::kInitFailed);
    EXPECT_EQ(api.Init(rsm.host.id, 247, 115200, &config), sm::kInitFailed); // it runs
    // A null table is accepted for a known id and detaches the host.
    EXPECT_EQ(api.RegisterCallbacks(rsm.host.id, nullptr, nullptr), sm::kOk);
    for (LibraryRun* run : { &rsm2013, &rsm }) {
        // The first Remove ends the object and gives up its id, so the second finds nothing.
        EXPECT_EQ(run->api.Remove(run->host.id), sm::kOk);
        EXPECT_EQ(run->api.Remove(run->host.id), sm::kNoSuchId);
        // Stopped after Remove, so the library is done with the port before the other end goes
        // away.
        run->module->Stop();
#ifndef VELKA_TEST_LSAN
        // Left out for the leak checker's build, where the library stays loaded; a report could
        // not name functions of a module that is gone.
        EXPECT_TRUE(FreeLibrary(run->api.module));
#endif
    }
}

TEST(SmLibrary, NullEntriesLeaveTheOthers)
{
    CSM2K10Main<KAZNORSM2013Profile> main;
    Host host;
    sm::SM2K10CallbackTable table = Table();
    table.OnModuleVersion = nullptr;
    table.OnModuleStatusInfo = nullptr;
    table.OnCan558 = nullptr;
    // Init is not called in this test, so the database is connected to the main object by hand.
    main.DisplayDB().SetListener(&main);
    const auto send = [&main](WORD id, const Bytes& data) {
        main.DisplayDB().OnMessage(id, data.data(), static_cast<int>(data.size()));
    };
    send(0x3558, { 1, 0, 0, 0, 0, 0, 0, 0 }); // no table: decoded, nobody called
    main.RegisterCallbacks(&table, &host);
    send(0x2000, { 12, 4, 'S', 'M', 0 });
    send(0x2009, { 4, 1, 17, 0, 'A', 13, 0, 12, 0 });
    send(0x2001, { 120, 0, 0, 0, 0, 1, 0xF4, 1 });
    send(0x35B8, { 0x11, 0, 0, 0, 0, 0, 0, 0 });
    send(0x3558, { 0, 0, 0, 0, 0, 0, 0, 0 });
    send(0x358F, { 0x80, 1, 0, 0, 0, 0, 0, 0 });
    // The messages for the three null entries are passed over and the others still arrive, in the
    // order they were sent.
    EXPECT_EQ(host.calls, (std::vector<std::string> { "id 13", "5B8", "58F 1 1" }));
    // With a null entry the call answers 1, as a host's entry would, and does not look at the
    // record.
    EXPECT_EQ(main.OnModuleVersion(nullptr), 1);
}

// Two objects' threads decode into the library's records while a third
// object is made (its database zeroes them) and the tables are swapped.
TEST(SmLibrary, ObjectsShareTheRecordsUnderOneLock)
{
    using Main = CSM2K10Main<KAZNORSMProfile>;
    Main first;
    Main second;
    Host hosts[2];
    const sm::SM2K10CallbackTable table = Table();
    Bytes stream;
    const Bytes message = velka::sim::SmDisplayMessage('%', 'A', Bytes(17, 0), { { { u"", {} }, { u"FM", {} } } });
    for (const Bytes& frame : velka::sim::CanTextFrames(message)) {
        // Each CAN frame gets its own serial framing, so the bytes pass through the link's parser
        // as they would from a port.
        const Bytes framed = velka::test::FrameMessage(0x3121, frame);
        stream.insert(stream.end(), framed.begin(), framed.end());
    }
    // The full path without a port: the link parses the bytes, its database decodes them and the
    // main object calls the host.
    const auto feed = [&](Main& main) {
        main.SerialLink.SetReceiver(&main.DisplayDB());
        main.DisplayDB().SetListener(&main);
        for (int i = 0; i < 200; ++i)
            main.SerialLink.PutReceived(stream.data(), static_cast<int>(stream.size()));
    };
    // Registered before the feeds start: they may be over before the loop's first turn.
    first.RegisterCallbacks(&table, &hosts[0]);
    // Each object starts with its own host; the loop below keeps exchanging the two.
    second.RegisterCallbacks(&table, &hosts[1]);
    std::thread a([&] { feed(first); });
    std::thread b([&] { feed(second); });
    for (int i = 0; i < 50; ++i) {
        // Made and destroyed on each turn, so the shared records are zeroed again and again while
        // the other two decode into them.
        Main third;
        // In even turns the first object has host 0 and the second host 1, in odd turns the
        // reverse.
        first.RegisterCallbacks(&table, &hosts[i % 2]);
        second.RegisterCallbacks(&table, &hosts[(i + 1) % 2]);
    }
    // Both threads must end before the hosts, the table and the stream leave scope.
    a.join();
    b.join();
    // Which host receives a text depends on the timing of the swaps, so one of them having it is
    // enough. Without the lock a zeroing could fall between decoding and report and spoil the
    // line.
    EXPECT_TRUE(hosts[0].Has("text 1 FM") || hosts[1].Has("text 1 FM"));
}

}
