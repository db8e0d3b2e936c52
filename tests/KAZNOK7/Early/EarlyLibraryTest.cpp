// End to end: a host loads each earlier library by dlopen, the module
// simulator plays the library's scenario on a pseudo-terminal, and every
// entry of the library's table is reached with the records the getters
// hand out. One case per library; one start each.
#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"
#include "VELKA_K7EARLY_PROFILES.h"
#include "tests/KAZNOK7/Early/EarlyLinks.h"
#include "tests/support/ExportedNames.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/LibraryList.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/bridge-transcripts/TranscriptDrives.h"
#include "tools/velka-sim/Link.h"
#include "tools/velka-sim/Profile.h"
#include "tools/velka-sim/Scenario.h"
#include "tools/velka-sim/Simulator.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Module names its pseudo-terminal through VELKA_COM4, and Init is given this number, so the two
// have to change together.
constexpr int kPort = 4;
// Size of the largest table, the one HGGRDTable() fills with indexes 0 to 20. Seen's arrays are
// indexed without a range check, so a table with more members needs a larger value here first.
constexpr int kMaxEntries = 21;

std::string BinPath(const std::string& name) { return std::string(VELKA_BIN_DIR) + "/" + name + ".so"; }

// Under LeakSanitizer a library stays mapped (LeakCheck.h).
void* Load(const std::string& name)
{
    // RTLD_NOW makes an unresolved symbol fail here rather than at its first call. RTLD_LOCAL
    // keeps a library's symbols out of the global scope, which matters because libraries loaded
    // together in this file export the same KAZNOK7_ names.
    int flags = RTLD_NOW | RTLD_LOCAL;
#ifdef VELKA_TEST_LSAN
    flags |= RTLD_NODELETE;
#endif
    return dlopen(BinPath(name).c_str(), flags);
}

// What the entries saw: per index, the calls, the last record's address and
// its bytes at that moment.
struct Seen {
    // Guards the three arrays below: the entries write them while the test polls the counts.
    std::mutex mutex;
    std::array<int, kMaxEntries> calls {};
    // Kept for comparison with what the getters return. An entry that has been called with no
    // pointer argument leaves its slot null.
    std::array<const void*, kMaxEntries> records {};
    // Copied during the call, because the library can write the same record again for a later
    // message. The vectors differ in length, as each takes the size of its entry's record type.
    std::array<std::vector<BYTE>, kMaxEntries> bytes {};
    // Takes the mutex itself, so it must not be called by code that already holds it; std::mutex
    // is not recursive.
    int Calls(int index)
    {
        std::lock_guard lock(mutex);
        return calls[static_cast<std::size_t>(index)];
    }
};

// Entry runs this once for each argument. Only a pointer leaves a trace, and it must not be null,
// since sizeof(Record) bytes are read through it at once. The caller holds seen.mutex.
template <class Arg>
void Note(Seen& seen, int index, Arg arg)
{
    if constexpr (std::is_pointer_v<Arg>) {
        using Record = std::remove_cv_t<std::remove_pointer_t<Arg>>;
        seen.records[static_cast<std::size_t>(index)] = arg;
        const auto* bytes = reinterpret_cast<const BYTE*>(arg);
        seen.bytes[static_cast<std::size_t>(index)].assign(bytes, bytes + sizeof(Record));
    }
}

// Of exactly the entry's type: taking its address for a table member
// deduces the arguments.
template <int Index, class... Args>
int Entry(void* context, Args... args)
{
    // The context is the pointer given to RegisterCallbacks, so the Seen object has to outlive the
    // calls the library makes with it.
    auto& seen = *static_cast<Seen*>(context);
    std::lock_guard lock(seen.mutex);
    // The count and the record change under one lock. A reader that finds a count above zero
    // therefore also finds the record of that call or of a later one.
    ++seen.calls[Index];
    (Note(seen, Index, args), ...);
    return 1;
}

// Every member a thunk of its own index, in declaration order.
#define ENTRIES_12(t)                                                                                                  \
    t.OnModuleVersion = &Entry<0>;                                                                                     \
    t.OnModuleIdInfo = &Entry<1>;                                                                                      \
    t.OnAudioNormalInfo = &Entry<2>;                                                                                   \
    t.OnAudioDiscInfo = &Entry<3>;                                                                                     \
    t.OnAudioSetupValueInfo = &Entry<4>;                                                                               \
    t.OnAudioClockSettingInfo = &Entry<5>;                                                                             \
    t.OnAudioBTInfo = &Entry<6>;                                                                                       \
    t.OnAudioIPODPlayInfo = &Entry<7>;                                                                                 \
    t.OnAudioUSBPlayInfo = &Entry<8>;                                                                                  \
    t.OnAudioRadioInfo = &Entry<9>;                                                                                    \
    t.OnAudioMediaPlayInfo = &Entry<10>;                                                                               \
    t.OnCANStringData = &Entry<11>
// The same, then the climate unit's five.
#define ENTRIES_17(t)                                                                                                  \
    ENTRIES_12(t);                                                                                                     \
    t.OnAHUSetTempInfo = &Entry<12>;                                                                                   \
    t.OnAHUStatusInfo = &Entry<13>;                                                                                    \
    t.OnAHUCurrentTime = &Entry<14>;                                                                                   \
    t.OnAHUExternaltempInfo = &Entry<15>;                                                                              \
    t.OnAHUShowRequest = &Entry<16>

// The shared macro fills 0 to 16 and this library's own members follow. One member can have
// different indexes in different tables: OnModuleStatusInfo is 18 here, 17 in K7Table() and 14 in
// YFSTable(). A failure message such as "entry 17" has to be read against the table of its
// library.
early::hg::HGGRDCallbackTable HGGRDTable()
{
    early::hg::HGGRDCallbackTable t {};
    ENTRIES_17(t);
    t.OnAHUModeInfo = &Entry<17>;
    t.OnModuleStatusInfo = &Entry<18>;
    t.OnKeyRecord = &Entry<19>;
    t.OnKeyEvent = &Entry<20>;
    return t;
}

// Compared with HGGRDTable(), there is no OnAHUModeInfo and no OnKeyEvent, so the module status
// moves up to 17 and the last index is 18: 19 entries.
early::k7::K7EarlyCallbackTable K7Table()
{
    early::k7::K7EarlyCallbackTable t {};
    ENTRIES_17(t);
    t.OnModuleStatusInfo = &Entry<17>;
    t.OnKeyRecord = &Entry<18>;
    return t;
}

// Only two of the climate members exist here, so they follow directly after the first twelve. The
// outside temperature is thus entry 13 instead of 15, which its row in kLibraries has to repeat.
early::yfs::YFSCallbackTable YFSTable()
{
    early::yfs::YFSCallbackTable t {};
    ENTRIES_12(t);
    t.OnAHUCurrentTime = &Entry<12>;
    t.OnAHUExternaltempInfo = &Entry<13>;
    t.OnModuleStatusInfo = &Entry<14>;
    t.OnKeyRecord = &Entry<15>;
    return t;
}
#undef ENTRIES_17
#undef ENTRIES_12

// kLibraries stores the addresses of these tables, so they are objects of static lifetime and not
// temporaries.
const early::hg::HGGRDCallbackTable kHGGRDTable = HGGRDTable();
const early::k7::K7EarlyCallbackTable kK7Table = K7Table();
const early::yfs::YFSCallbackTable kYFSTable = YFSTable();

// The exports bound with their own types (a call through another function
// type is undefined, and the sanitizers say so).
using CreateFn = int (*)(int*);
using InitFn = int (*)(int, int, int, const DeviceConfig*);
using RemoveFn = int (*)(int);
constexpr int kGetterCount = 10; // entries 2..11 have getters

// A missing symbol is recorded as a failure but does not stop the test, as a function that returns
// a value cannot use ASSERT. The caller gets null and has to check before the call.
template <class Fn>
Fn Bound(void* handle, const std::string& name)
{
    void* symbol = dlsym(handle, name.c_str());
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<Fn>(symbol);
}

// Holds the record and table types of one profile, so that each export is called with its exact
// signature. Outwards the functions show only void pointers, which lets libraries with different
// types share the one Library struct.
template <class Profile>
struct Api {
    template <class Record>
    static const void* Get(void* handle, const std::string& prefix, const char* name, int id)
    {
        // The symbol is looked up again at each call, so nothing here has to be reset when a
        // library is unloaded and loaded again.
        auto get = Bound<const Record* (*)(int)>(handle, prefix + name);
        return get ? get(id) : nullptr;
    }
    static std::array<const void*, kGetterCount> Getters(void* handle, const std::string& prefix, int id)
    {
        // The order is that of the table: slot 0 belongs to entry 2, slot 9 to entry 11. The test
        // relies on this offset of two, so a getter inserted elsewhere would be compared with the
        // wrong record.
        return { Get<typename Profile::AudioNormal>(handle, prefix, "GetAudioNormalInfo", id),
            Get<early::AudioDiscInfo>(handle, prefix, "GetAudioDiscInfo", id),
            Get<early::AudioSetupValueInfo>(handle, prefix, "GetAudioSetupValueInfo", id),
            Get<typename Profile::ClockSetting>(handle, prefix, "GetAudioClockSettingInfo", id),
            Get<early::AudioBTInfo>(handle, prefix, "GetAudioBTInfo", id),
            Get<early::AudioIPODPlayInfo>(handle, prefix, "GetAudioIPODPlayInfo", id),
            Get<early::AudioUSBPlayInfo>(handle, prefix, "GetAudioUSBPlayInfo", id),
            Get<early::AudioRadioInfo>(handle, prefix, "GetAudioRadioInfo", id),
            Get<typename Profile::MediaPlay>(handle, prefix, "GetAudioMediaPlayInfo", id),
            Get<typename Profile::Strings>(handle, prefix, "GetAudioStringData", id) };
    }
    static const void* External(void* handle, const std::string& prefix, int id)
    {
        return Get<typename Profile::ExternalTemp>(handle, prefix, "GetAHUExternaltempInfo", id);
    }
    static int Register(void* handle, const std::string& prefix, int id, const void* table, void* context)
    {
        using Table = typename Profile::Table;
        // The void pointer must come from an object of exactly this Table type. Each row of
        // kLibraries therefore has to take its table and its Register function from the same
        // profile. A null table passes through the cast as null.
        auto registerCallbacks = Bound<int (*)(int, const Table*, void*)>(handle, prefix + "RegisterCallbacks");
        return registerCallbacks(id, static_cast<const Table*>(table), context);
    }
};

struct Library {
    const char* name;
    const char* prefix;
    const char* scenario;
    const void* table;
    // The test expects a call for each index from 0 to entries - 1, so this must equal the number
    // of members the table function fills, and may not exceed kMaxEntries.
    int entries;
    std::array<const void*, kGetterCount> (*getters)(void* handle, const std::string& prefix, int id);
    const void* (*external)(void* handle, const std::string& prefix, int id);
    int (*registerCallbacks)(void* handle, const std::string& prefix, int id, const void* table, void* context);
    // Index of OnAHUExternaltempInfo in this library's table. It has its own field because the
    // position differs and because its getter is not among those in getters.
    int externalTempEntry;
    std::vector<BYTE> externalTemp; // the outside temperature record the scenario leaves
};

// GoogleTest prints a parameter with this operator. Without it, a failure would show the raw bytes
// of the struct.
std::ostream& operator<<(std::ostream& out, const Library& library) { return out << library.name; }

// The module's end: the simulator with the library's profile and scenario
// on a pseudo-terminal that "COM4:" names.
class Module {
public:
    // The order matters: the scenario is parsed before Run gets it, and the simulator is running
    // before the port variable names its terminal. Checks are EXPECT because ASSERT cannot be used
    // in a constructor.
    explicit Module(const Library& library)
    {
        const auto* profile = velka::sim::FindProfile(library.name);
        EXPECT_NE(profile, nullptr);
        const std::string text
            = velka::test::ReadFileBytes(std::string(VELKA_SOURCE_DIR) + "/tools/velka-sim/" + library.scenario);
        std::vector<std::string> errors;
        EXPECT_TRUE(velka::sim::ParseScenario(text, library.scenario, m_scenario, errors, *profile));
        m_options.profile = profile;
        m_options.announceMs = 0;
        m_options.quiet = true;
        // Both streams are m_log, so Log() returns what is written to either.
        m_simulator = std::make_unique<velka::sim::Simulator>(m_pty, m_identity, m_options, m_log, m_log);
        m_simulator->Start();
        // std::launch::async forces a thread of its own. With the default policy Run could be put
        // off until Result() asks for it, and Init would then face a module that plays nothing.
        m_result = std::async(std::launch::async, [this] { return m_simulator->Run(&m_scenario, m_stop); });
        m_port.emplace("VELKA_COM4", m_pty.Path());
    }
    ~Module()
    {
        // Run uses the members of this object, so it is told to stop and waited for before
        // anything is taken down. After Result() the future is no longer valid, because get()
        // empties it, and there is nothing left to wait for.
        m_stop = true;
        if (m_result.valid())
            m_result.wait();
        m_simulator->Stop();
        m_port.reset();
    }
    // The scenario's end: 0 when every step ran.
    int Result() { return m_result.get(); }
    // The stream has no lock of its own, so read it after Result() has returned and Run is over.
    std::string Log() const { return m_log.str(); }

private:
    velka::sim::PtyLink m_pty;
    velka::sim::ModuleIdentity m_identity;
    velka::sim::SimulatorOptions m_options;
    velka::sim::Scenario m_scenario;
    std::ostringstream m_log;
    std::unique_ptr<velka::sim::Simulator> m_simulator;
    // Atomic because the destructor sets it while Run may be reading it on the other thread.
    std::atomic<bool> m_stop { false };
    std::future<int> m_result;
    std::optional<velka::test::ScopedEnv> m_port;
};

class EarlyLibrary : public testing::TestWithParam<Library> {
protected:
    void SetUp() override
    {
        m_handle = Load(GetParam().name);
        // A fatal failure in SetUp skips the test body, so the tests can use m_handle without
        // checking it. TearDown still runs, hence its check for null.
        ASSERT_NE(m_handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (m_handle)
            dlclose(m_handle);
    }
    template <class Fn>
    Fn Bind(const std::string& suffix)
    {
        return Bound<Fn>(m_handle, GetParam().prefix + suffix);
    }

    void* m_handle { nullptr };
};

// The name selects the file and the simulator profile, the prefix selects the exports. They are
// separate fields because KAZNOHGGRD exports its functions under KAZNOK7_, just as KAZNOK7 does.
const Library kLibraries[] = {
    { "KAZNOHGGRD", "KAZNOK7_", "hggrd.scn", &kHGGRDTable, 21, &Api<early::HGGRDProfile>::Getters,
        &Api<early::HGGRDProfile>::External, &Api<early::HGGRDProfile>::Register, 15, { 10, 0, 0, 0, 0, 0, 0, 0 } },
    { "KAZNOK7", "KAZNOK7_", "k7.scn", &kK7Table, 19, &Api<early::K7Profile>::Getters, &Api<early::K7Profile>::External,
        &Api<early::K7Profile>::Register, 15, { 58, 0, 0, 0, 1, 0, 0, 0 } },
    { "KAZNOYFS", "KAZNOYFS_", "yfs.scn", &kYFSTable, 16, &Api<early::YFSProfile>::Getters,
        &Api<early::YFSProfile>::External, &Api<early::YFSProfile>::Register, 13, { 1, 0, 0, 0 } },
};
// Each row becomes a test case, so a library added to kLibraries needs no further test code here.
INSTANTIATE_TEST_SUITE_P(Early, EarlyLibrary, testing::ValuesIn(kLibraries), velka::test::ParamName());

// Checks the exports, then creates two objects: one gets the table and plays the scenario, the
// other stays idle to show what objects share. Once each entry has been called, the recorded
// addresses and bytes are compared with the getters' records, and both objects are removed.
TEST_P(EarlyLibrary, ScenarioReachesEveryEntry)
{
    const Library& library = GetParam();
    std::set<std::string> names;
    for (const char* suffix : early::kExportSuffixes)
        names.insert(std::string(library.prefix) + suffix);
    // Compares whole sets, so a surplus export fails just as a missing one does.
    EXPECT_EQ(velka::test::ExportedNames(BinPath(library.name)), names);

    auto create = Bind<CreateFn>("Create");
    auto init = Bind<InitFn>("Init");
    auto remove = Bind<RemoveFn>("Remove");
    const std::string prefix = library.prefix;
    auto registerCallbacks = [&](int id, const void* table, void* context) {
        return library.registerCallbacks(m_handle, prefix, id, table, context);
    };
    auto externalTemp = [&](int id) { return library.external(m_handle, prefix, id); };
    // Bind only records a failure, so this stops the test before a null function pointer is
    // called.
    ASSERT_FALSE(HasFailure());

    int id = -1;
    int other = -1;
    ASSERT_EQ(create(&id), 0);
    ASSERT_EQ(create(&other), 0);
    EXPECT_EQ(registerCallbacks(other, nullptr, nullptr), 0) << "a null table";
    EXPECT_EQ(externalTemp(id), externalTemp(other)) << "one record for every object";
    const DeviceConfig config { 0, 4, 1, 20, 4, 150 };
    // A null configuration is refused with 4, the same code as for a second Init on a running
    // object. The refusal leaves the object usable: the same id starts with 0 further down.
    EXPECT_EQ(init(id, kPort, 115200, nullptr), 4);

    Seen seen;
    // Registered before Init, so that nothing the module sends at start-up can arrive ahead of the
    // table.
    ASSERT_EQ(registerCallbacks(id, library.table, &seen), 0);
    {
        // Must exist before Init opens the port. It ends with this block, while the library's
        // object stays alive until remove().
        Module module(library);
        ASSERT_EQ(init(id, kPort, 115200, &config), 0);
        EXPECT_EQ(init(id, kPort, 115200, &config), 4) << "running";
        EXPECT_EQ(module.Result(), 0) << module.Log();
    }
    // The last entry of the scenario is the module key; the library has
    // decoded everything before it once it came.
    EXPECT_TRUE(velka::test::WaitUntil([&] {
        // Stops at the first entry not yet called and takes the lock anew for each look, so the
        // entries can go on recording between polls.
        for (int i = 0; i < library.entries; ++i)
            if (seen.Calls(i) == 0)
                return false;
        return true;
    }));
    // Names each entry that was missed; the wait above can only tell that not all of them came.
    for (int i = 0; i < library.entries; ++i)
        EXPECT_GT(seen.Calls(i), 0) << "entry " << i;
    // From here on the arrays are read directly, so Calls() must not be used below this line.
    std::lock_guard lock(seen.mutex);
    const auto records = library.getters(m_handle, prefix, id);
    for (int i = 0; i < kGetterCount; ++i) {
        const auto entry = static_cast<std::size_t>(i + 2);
        // Equal addresses show that the entry was handed the very record the getter returns and
        // not a copy.
        EXPECT_EQ(seen.records[entry], records[static_cast<std::size_t>(i)]) << "entry " << entry;
        EXPECT_EQ(
            std::memcmp(seen.bytes[entry].data(), records[static_cast<std::size_t>(i)], seen.bytes[entry].size()), 0)
            << "entry " << entry;
    }
    const auto entry = static_cast<std::size_t>(library.externalTempEntry);
    // The callbacks came for id, yet the getter is asked with other: the outside temperature
    // record is shared between objects.
    EXPECT_EQ(seen.records[entry], externalTemp(other));
    // Comparing the vectors checks the record's size as well as its content: four bytes for
    // KAZNOYFS, eight for the other two.
    EXPECT_EQ(seen.bytes[entry], library.externalTemp);

    EXPECT_EQ(remove(id), 0);
    EXPECT_EQ(remove(other), 0);
    // Sharing the record does not keep it reachable: the getter returns null for an id that has
    // been removed.
    EXPECT_EQ(externalTemp(id), nullptr);
}

// The earlier KAZNOHGGRD and the 2013 one loaded side by side share nothing.
TEST(EarlyLibraries, StayApartFromThe2013Library)
{
    void* earlier = Load("KAZNOHGGRD");
    void* later = Load("KAZNOK72013");
    ASSERT_NE(earlier, nullptr);
    ASSERT_NE(later, nullptr);
    // Both libraries export this name, so which function is bound depends on the handle alone.
    auto earlyCreate = Bound<CreateFn>(earlier, "KAZNOK7_Create");
    auto earlyGet = Bound<const early::AudioNormalInfo* (*)(int)>(earlier, "KAZNOK7_GetAudioNormalInfo");
    auto laterGet = Bound<const ::AudioNormalInfo* (*)(int)>(later, "KAZNOK7_GetAudioNormalInfo");
    auto earlyRemove = Bound<RemoveFn>(earlier, "KAZNOK7_Remove");
    // An export only the later library has, which proves that the two handles do not lead to the
    // same library.
    EXPECT_EQ(dlsym(earlier, "KAZNOK7_SendKey"), nullptr);
    EXPECT_NE(dlsym(later, "KAZNOK7_SendKey"), nullptr);
    int id = -1;
    ASSERT_EQ(earlyCreate(&id), 0);
    EXPECT_NE(earlyGet(id), nullptr);
    // The id was given out by the earlier library. A non-null result would mean that the two share
    // their objects.
    EXPECT_EQ(laterGet(id), nullptr) << "the 2013 library knows no such object";
    EXPECT_EQ(earlyRemove(id), 0);
    dlclose(later);
    dlclose(earlier);
}

// The family's generated list against the tests' hand-written tables: a
// library added to the family runs end to end here (its exports checked),
// in the link test and in the transcripts before it ships.
template <class... Links>
std::vector<std::string> LinkLibraries(std::tuple<Links...>*)
{
    // Expands to one name per link type, in list order. The tuple pointer serves only to deduce
    // the types and is never dereferenced, so a null pointer will do and no link is constructed.
    return { Links::kLibrary... };
}

TEST(K7EarlyFamily, EveryLibraryOfTheListIsInEveryTable)
{
    const std::vector<std::string> libraries { VELKA_K7EARLY_PROFILES(VELKA_LIBRARY_NAME) };
    ASSERT_FALSE(libraries.empty());
    const std::vector<std::string> links
        = LinkLibraries(static_cast<velka::test::earlylinks::EarlyLinks<std::tuple>*>(nullptr));
    EXPECT_EQ(
        velka::test::LeftOut(libraries, kLibraries, [](const Library& row) { return row.name; }), velka::test::kNone)
        << "end to end and export sets (kLibraries in tests/KAZNOK7/Early/EarlyLibraryTest.cpp)";
    EXPECT_EQ(velka::test::LeftOut(libraries, links, [](const std::string& name) { return name; }), velka::test::kNone)
        << "links (tests/KAZNOK7/Early/EarlyLinks.h)";
    EXPECT_EQ(
        velka::test::LeftOut(libraries, velka::test::transcripts::kDrives, [](const auto& row) { return row.library; }),
        velka::test::kNone)
        << "transcripts (tests/tools/bridge-transcripts/TranscriptDrives.h)";
    // The checks above start from the generated list and look for each library in the tables.
    // Equal sizes cover the other direction: a row the list does not know, or one entered twice.
    EXPECT_EQ(std::size(kLibraries), libraries.size());
    EXPECT_EQ(links.size(), libraries.size());
}

}
