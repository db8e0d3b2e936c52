// Every K5 library end to end, one case each: loaded by name, driven through
// its exports against the simulator's profile of the same name on a
// pseudo-terminal. The start-up kind, records at their layout's offsets, a
// screen, a key where the build takes keys, the optional exports, Remove
// closing the port; recognised screens reaching the host before the screen;
// unload without Remove, and a reload from the defaults.
#include "CECommonFiles/Serial/Serial.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "KAZNOK5/Main/K5Profile.h"
#include "KAZNOK5/Main/Screens/K5ScreenTables.h"
#include "platform/Sync.h"
#include "platform/module/Module.h"
#include "tests/KAZNOK5/K5Config.h"
#include "tests/KAZNOK5/K5HostCalls.h"
#include "tests/KAZNOK5/K5LibraryTables.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/RunningSimulator.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using velka::sim::Bytes;

using velka::test::k5libraries::Build;
using velka::test::k5libraries::kBuilds;

constexpr int kLibrariesPort = 190;
using velka::test::kK5Config;

std::u16string WideLibraryPath(const char* name)
{
    std::u16string path;
    for (char c : std::string(VELKA_BIN_DIR) + "/" + name + ".so")
        path.push_back(static_cast<char16_t>(c));
    return path;
}

struct Library {
    HMODULE module { nullptr };
    k5::CreateFn Create {};
    k5::InitFn Init {};
    FARPROC RegisterCallbacks {};
    k5::RemoveFn Remove {};
    k5::SendKeyFn SendKey {};
    k5::UpdateAudioVariationFn UpdateAudioVariation {};
    k5::UpdateParamsFn UpdateParams {};

    explicit Library(const char* name)
        : module(LoadLibraryW(WideLibraryPath(name).c_str()))
    {
        if (!module)
            return;
        Bind(Create, "KAZNOK5_Create");
        Bind(Init, "KAZNOK5_Init");
        RegisterCallbacks = GetProcAddress(module, "KAZNOK5_RegisterCallbacks");
        Bind(Remove, "KAZNOK5_Remove");
        Bind(SendKey, "KAZNOK5_SendKey");
        Bind(UpdateAudioVariation, "KAZNOK5_UpdateAudioVariation");
        Bind(UpdateParams, "KAZNOK5_UpdateParams");
    }
    template <class Fn>
    void Bind(Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn>(GetProcAddress(module, name));
    }
    bool HasFrame() const { return module && Create && Init && RegisterCallbacks && Remove; }
    // With the table type the build's export takes.
    template <class Table>
    int Register(int id, const Table* table, void* context)
    {
        return reinterpret_cast<k5::RegisterTableFn<Table>>(RegisterCallbacks)(id, table, context);
    }
};

struct BuildHost {
    std::mutex mutex;
    std::size_t statusSize { 0 };
    Bytes version, status;
    int screenLength { -1 };
    int states { 0 };

    template <class Predicate>
    bool WaitUntil(Predicate&& done)
    {
        return velka::test::WaitUntil(mutex, done);
    }
};

BuildHost* AsHost(void* context) { return static_cast<BuildHost*>(context); }

int KeepVersion(void* c, const void* record)
{
    std::lock_guard lock(AsHost(c)->mutex);
    const auto* bytes = static_cast<const BYTE*>(record);
    AsHost(c)->version.assign(bytes, bytes + 97);
    return 1;
}
int KeepStatus(void* c, const void* record)
{
    std::lock_guard lock(AsHost(c)->mutex);
    const auto* bytes = static_cast<const BYTE*>(record);
    AsHost(c)->status.assign(bytes, bytes + AsHost(c)->statusSize);
    return 1;
}
int KeepScreen(void* c, const void* record)
{
    WORD length = 0;
    std::memcpy(&length, static_cast<const BYTE*>(record) + 13, sizeof length);
    std::lock_guard lock(AsHost(c)->mutex);
    AsHost(c)->screenLength = length;
    return 1;
}

// The entries the case watches, each of exactly its entry's type.
template <class Table>
Table RecordingTable()
{
    Table table {};
    table.OnModuleVersion = [](void* c, const auto* record) { return KeepVersion(c, record); };
    table.OnModuleStatusInfo = &KeepStatus;
    table.OnScreenData = &KeepScreen;
    return table;
}

std::string FieldText(const Bytes& record, std::size_t offset)
{
    std::string text;
    for (std::size_t i = offset; i + 1 < record.size() && record[i]; i += 2)
        text.push_back(static_cast<char>(record[i]));
    return text;
}

// The simulator of the library's profile on kLibrariesPort, playing `script`.
// With `symlink`, "COM<n>:" is that link (a simulator started again while
// the library runs).
std::unique_ptr<velka::test::RunningSimulator> StartSimulator(
    const char* name, const std::string& script, velka::sim::Scenario& scenario, const std::string& symlink = {})
{
    std::vector<std::string> errors;
    const auto* profile = velka::sim::FindProfile(name);
    if (!profile || !velka::sim::ParseScenario(script, "e2e", scenario, errors, *profile)) {
        ADD_FAILURE() << name << ": " << (errors.empty() ? "no profile" : errors.front());
        return nullptr;
    }
    velka::sim::SimulatorOptions options;
    options.profile = profile;
    options.baud = 0;
    options.lingerMs = 0;
    return std::make_unique<velka::test::RunningSimulator>(
        kLibrariesPort, velka::sim::ModuleIdentity {}, options, &scenario, symlink);
}

class K5Libraries : public ::testing::TestWithParam<Build> { };

TEST_P(K5Libraries, EndToEndAgainstItsProfile)
{
    const Build& build = GetParam();
    velka::sim::Scenario scenario;
    const auto running = StartSimulator(build.name, "screen gradient\n", scenario);
    ASSERT_TRUE(running);
    auto& simulator = *running;

    Library library(build.name);
    ASSERT_TRUE(library.HasFrame());
    // A build without an export gives null for it, never another function.
    EXPECT_EQ(library.SendKey != nullptr, build.sendKey);
    EXPECT_EQ(library.UpdateAudioVariation != nullptr, build.audioVariation);
    EXPECT_EQ(library.UpdateParams != nullptr, build.params);

    BuildHost host;
    host.statusSize = build.statusSize;
    const auto tableA = RecordingTable<k5::K5CallbackTableA>();
    const auto tableB = RecordingTable<k5::K5CallbackTable>();
    const auto tableFlags = RecordingTable<k5::K5CallbackTableFlags>();
    int id = -1, other = -1;
    ASSERT_EQ(library.Create(&other), k5::kOk);
    ASSERT_EQ(library.Create(&id), k5::kOk);
    EXPECT_NE(id, other);
    EXPECT_EQ(library.Remove(other), k5::kOk);
    const int registered = build.layoutA ? library.Register(id, &tableA, &host)
        : build.flags                    ? library.Register(id, &tableFlags, &host)
                                         : library.Register(id, &tableB, &host);
    ASSERT_EQ(registered, k5::kOk);
    ASSERT_EQ(library.Init(id, kLibrariesPort, 115200, &kK5Config), k5::kOk);
    ASSERT_TRUE(host.WaitUntil([&] { return !host.version.empty() && !host.status.empty() && host.screenLength > 0; }))
        << simulator.Log();
    // The serial thread opens the port: held once the module has been heard.
    if (build.exclusive) {
        EXPECT_NE(CSerial::CheckPort(kLibrariesPort), CSerial::EPortAvailable);
    }
    {
        std::lock_guard lock(host.mutex);
        EXPECT_EQ(FieldText(host.version, 0), "VELKA1");
        std::int32_t firstFlag = -1;
        std::memcpy(&firstFlag, host.status.data() + build.statusFirstFlag, sizeof firstFlag);
        EXPECT_EQ(firstFlag, 0); // byte 1 of 0x2001 is not 0
    }
    if (build.sendKey) {
        EXPECT_EQ(library.SendKey(id, 0x15, 1, 7), k5::kOk);
    }
    if (build.audioVariation) {
        const k5::AudioVariation variation { 0x100A, 0x05 };
        EXPECT_EQ(library.UpdateAudioVariation(id, nullptr), k5::kRefused);
        EXPECT_EQ(library.UpdateAudioVariation(id, &variation), k5::kOk);
    }
    if (build.params) {
        EXPECT_EQ(library.UpdateParams(id, nullptr), k5::kRefused);
        EXPECT_EQ(library.UpdateParams(id, &kK5Config), k5::kOk);
    }
    if (build.sendKey) {
        for (int i = 0; i < 1000 && simulator.simulator().Stats().hostFrames[0x1001] == 0; ++i)
            Sleep(10);
        EXPECT_EQ(simulator.simulator().Stats().hostFrames[0x1001], 1);
    }

    EXPECT_EQ(library.Remove(id), k5::kOk);
    EXPECT_EQ(library.Remove(id), k5::kNoSuchId);
    EXPECT_EQ(CSerial::CheckPort(kLibrariesPort), CSerial::EPortAvailable);
    simulator.Stop();
    const auto stats = simulator.simulator().Stats();
    EXPECT_EQ(stats.hostFrames.count(0x1000) > 0, build.hello) << simulator.Log();
    EXPECT_GT(stats.configurations, 0);
    EXPECT_EQ(stats.badHostFrames, 0);
#ifndef VELKA_TEST_LSAN
    EXPECT_TRUE(FreeLibrary(library.module));
#endif
}

INSTANTIATE_TEST_SUITE_P(Each, K5Libraries, ::testing::ValuesIn(kBuilds), velka::test::ParamName());

// A blank 144 x 32-byte bit screen with templates put at their places.
Bytes TemplateScreen(std::initializer_list<k5::Template> templates)
{
    Bytes screen(k5::kTemplateRows * k5::kTemplateColumns);
    for (const k5::Template& t : templates) {
        for (int i = 0; i < t.Rows; ++i) {
            for (int j = 0; j < t.Columns; ++j)
                screen[static_cast<std::size_t>((t.Row + i) * k5::kTemplateColumns + t.Column + j)]
                    = t.Bytes[static_cast<std::size_t>(i * t.Columns + j)];
        }
    }
    return screen;
}

// The climate screen's frame: row 2 ff from byte 1 to 30, rows 3 and 4
// starting 20, row 4 byte 11 80.
Bytes ClimateScreen()
{
    Bytes screen = TemplateScreen({});
    auto at = [&](int row, int column) -> BYTE& {
        return screen[static_cast<std::size_t>(row * k5::kTemplateColumns + column)];
    };
    for (int column = 1; column <= 30; ++column)
        at(2, column) = 0xFF;
    at(3, 0) = at(4, 0) = 0x20;
    at(4, 11) = 0x80;
    return screen;
}

// What the host sees of a few screens: the recognisers' entries, then the
// screen's own, in order.
struct Recognised {
    const char* name;
    std::string script; // screen lines; "@" stands for the next picture's file
    std::vector<Bytes> pictures;
    std::vector<std::string> calls;
};

void PrintTo(const Recognised& item, std::ostream* out) { *out << item.name; }

std::vector<Recognised> RecognisedCases()
{
    const auto& alpheon = k5::screens::TemplateSetOf("KAZNOALP");
    const k5::Template g1AtRow40 { 40, 1, 12, 3, alpheon.G1 };
    const auto topLeft = TemplateScreen({ k5::screens::TemplateSetOf("KAZNOLCT").TopLeftIcon });
    return {
        { "KAZNOK7L", "screen row 1\n", {}, { "state 1 empty", "screen" } },
        // Mute on: an event; the screen-id glyph: an event and state 2,
        // reported for the new id and again for the new state; the climate
        // frame, its entry and screen id 0 again.
        { "KAZNOALP", "screen @\nscreen @\nscreen @\n",
            { TemplateScreen({ alpheon.MuteOn }), TemplateScreen({ g1AtRow40 }), ClimateScreen() },
            { "event", "screen", "event", "state 2 empty id 1", "state 2 empty id 1", "screen", "climate",
                "state 2 empty id 0", "screen" } },
        // The top-left icon sets state 1 once.
        { "KAZNOLCT", "screen @\nscreen @\n", { topLeft, topLeft }, { "state 1 empty id 0", "screen", "screen" } },
        // No match: screen 0 once after start, with four arguments.
        { "KAZNORAYC", "screen gradient\nscreen gradient\n", {}, { "state 0 0 0 empty", "screen", "screen" } },
    };
}

class K5Recognised : public ::testing::TestWithParam<Recognised> { };

TEST_P(K5Recognised, ReachesTheHostBeforeTheScreen)
{
    const Recognised& item = GetParam();
    const Build* build = nullptr;
    for (const Build& b : kBuilds)
        build = std::string_view(b.name) == item.name ? &b : build;
    ASSERT_NE(build, nullptr);
    std::string script = item.script;
    std::vector<std::string> files;
    for (const Bytes& picture : item.pictures) {
        files.push_back(::testing::TempDir() + "k5-" + item.name + "-" + std::to_string(GetCurrentProcessId()) + "-"
            + std::to_string(files.size()) + ".screen");
        std::ofstream(files.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
        script.replace(script.find('@'), 1, files.back());
    }
    velka::sim::Scenario scenario;
    const auto simulator = StartSimulator(item.name, script, scenario);
    for (const auto& file : files)
        std::remove(file.c_str());
    ASSERT_TRUE(simulator);

    Library library(item.name);
    ASSERT_TRUE(library.HasFrame());
    velka::test::K5HostCalls host;
    const auto tableA = velka::test::K5CallTable<k5::K5CallbackTableA>();
    const auto tableB = velka::test::K5CallTable<k5::K5CallbackTable>();
    const auto tableFlags = velka::test::K5CallTable<k5::K5CallbackTableFlags>();
    int id = -1;
    ASSERT_EQ(library.Create(&id), k5::kOk);
    const int registered = build->layoutA ? library.Register(id, &tableA, &host)
        : build->flags                    ? library.Register(id, &tableFlags, &host)
                                          : library.Register(id, &tableB, &host);
    ASSERT_EQ(registered, k5::kOk);
    ASSERT_EQ(library.Init(id, kLibrariesPort, 115200, &kK5Config), k5::kOk);
    auto seen = [&] {
        std::vector<std::string> calls;
        for (const auto& call : host.Calls())
            if (call != "version" && call != "id" && call != "status")
                calls.push_back(call);
        return calls;
    };
    auto screens = [](const std::vector<std::string>& calls) { return std::ranges::count(calls, "screen"); };
    for (int i = 0; i < 1000 && screens(seen()) < screens(item.calls); ++i)
        Sleep(10);
    EXPECT_EQ(library.Remove(id), k5::kOk);
    EXPECT_EQ(seen(), item.calls) << simulator->Log();
}

INSTANTIATE_TEST_SUITE_P(Each, K5Recognised, ::testing::ValuesIn(RecognisedCases()), velka::test::ParamName());

// A module killed halfway through a screen and started again: the first
// screen it sends then reaches the host, as it must when the head unit
// sends a screen only when it changes.
TEST(K5LibraryRestart, AModuleKilledMidScreenLosesNotItsNextScreen)
{
    Library library("KAZNOK5");
    ASSERT_TRUE(library.HasFrame());
    BuildHost host;
    host.statusSize = sizeof(KAZNOK5Profile::Status);
    const auto table = RecordingTable<k5::K5CallbackTable>();
    velka::sim::Scenario cut, whole;
    // Both simulators on one link: the library's link thread reads the
    // environment, which is set once, before it starts.
    const std::string link = ::testing::TempDir() + "velka-k5-restart-" + std::to_string(GetCurrentProcessId());
    const velka::test::ScopedEnv port("VELKA_COM" + std::to_string(kLibrariesPort), link);
    // Segments 0 and 1 of four, then a version named "CUT" to know they came.
    auto first = StartSimulator("KAZNOK5",
        "send 6000 00 02 00 08 00 00 41 41\n"
        "send 6000 00 02 00 08 00 01 41 41\n"
        "send 2000 19 42 43 55 54 00\n",
        cut, link);
    ASSERT_TRUE(first);
    int id = -1;
    ASSERT_EQ(library.Create(&id), k5::kOk);
    ASSERT_EQ(library.Register(id, &table, &host), k5::kOk);
    ASSERT_EQ(library.Init(id, kLibrariesPort, 115200, &kK5Config), k5::kOk);
    // Each wait spans a start-up (3 s before the configuration) and a reopen.
    constexpr int kStartMs = 30000;
    ASSERT_TRUE(velka::test::WaitUntil(
        host.mutex, [&] { return FieldText(host.version, 0) == "CUT"; }, kStartMs))
        << first->Log();
    first.reset();

    auto second = StartSimulator("KAZNOK5", "screen gradient\n", whole, link);
    ASSERT_TRUE(second);
    EXPECT_TRUE(velka::test::WaitUntil(
        host.mutex, [&] { return host.screenLength > 0; }, kStartMs))
        << second->Log();
    EXPECT_EQ(library.Remove(id), k5::kOk);
    second.reset();
    std::remove(link.c_str());
#ifndef VELKA_TEST_LSAN
    EXPECT_TRUE(FreeLibrary(library.module));
#endif
}

// Unloading with objects left removes them first; a reload starts afresh.
TEST(K5LibraryUnload, WithoutRemoveThenReload)
{
#ifdef VELKA_TEST_LSAN
    GTEST_SKIP() << "the leak checker keeps libraries loaded";
#else
    for (const char* name : { "KAZNOALP", "KAZNOK7L" }) {
        velka::sim::SimulatorOptions options;
        options.profile = velka::sim::FindProfile(name);
        velka::test::RunningSimulator simulator(kLibrariesPort, velka::sim::ModuleIdentity {}, options);
        for (int round = 0; round < 2; ++round) {
            Library library(name);
            ASSERT_TRUE(library.HasFrame()) << name;
            int id = -1;
            ASSERT_EQ(library.Create(&id), k5::kOk);
            ASSERT_EQ(library.Init(id, kLibrariesPort, 115200, &kK5Config), k5::kOk);
            EXPECT_TRUE(FreeLibrary(library.module));
            EXPECT_EQ(CSerial::CheckPort(kLibrariesPort), CSerial::EPortAvailable) << name << " round " << round;
        }
    }
#endif
}

}
