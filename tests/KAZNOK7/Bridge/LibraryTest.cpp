// End to end: a host loads each bridge library, the module's end of the line
// is a pseudo-terminal.
#include "CECommonFiles/Async/Async.h"
#include "CECommonFiles/Serial/Serial.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "tests/KAZNOK7/Bridge/BridgeHost.h"
#include "tests/KAZNOK7/Bridge/BridgeLibraries.h"
#include "tests/KAZNOK7/Bridge/BridgeTestSupport.h"
#include "tests/support/ExportedNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace {

using namespace velka::test;
using namespace std::chrono_literals;

// Drives each bridge library through its exported functions while a ModuleEnd plays the device on
// the same port. A typical test creates an object, registers a callback table if it needs one, and
// calls Init to start the link. It then checks either the frames that reach the ModuleEnd or the
// records that its own frames bring to the callbacks. Callbacks run on a library thread and reach
// the test's state through the context pointer or globals, so that state is atomic, locked, or
// read after Remove has ended the deliveries. Contexts on a test's stack must therefore outlive
// the object they are registered with.
std::u16string PortName() { return u"COM4:"; }

using Library = LibraryFixture;

INSTANTIATE_TEST_SUITE_P(Bridge, Library, ::testing::ValuesIn(velka::test::kBridgeLibraries), velka::test::ParamName());

TEST_P(Library, ExportsExactlyTheSeventeenNames)
{
    // Both sides are sets, so order does not matter, but a missing name and an extra one both
    // fail.
    EXPECT_EQ(ExportedNames(BridgePath(GetParam())),
        std::set<std::string>(std::begin(kKAZNOK7ExportNames), std::end(kKAZNOK7ExportNames)));
}

TEST_P(Library, ExportCodesThroughTheLifecycle)
{
    ModuleEnd module(kBridgePort);
    const DeviceConfig config = HostConfig();
    // With nowhere to put the id, Create must make no object rather than make one that nobody
    // could remove.
    EXPECT_EQ(api.Create(nullptr), KAZNOK7_NO_OBJECT_MADE);
    const int id = Create();
    ASSERT_GE(id, 0);
    // One object exists here, so its neighbour's id is unknown. The modulo keeps the id in range:
    // 32767 gives 0, not 32768.
    const int other = (id + 1) % 32768;
    // The calls run while this array is being filled, in the order of the rows, because a braced
    // list is evaluated left to right. Moving a row changes its result: "SendKey on a closed port"
    // has to stand before the "Init" that opens the port, and "Init while running" after it.
    struct Case {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        { "Init of an unknown id", api.Init(other, kBridgePort, 115200, &config), KAZNOK7_NO_SUCH_ID },
        { "Init without a config", api.Init(id, kBridgePort, 115200, nullptr), KAZNOK7_REFUSED },
        { "RegisterCallbacks of an unknown id", api.RegisterCallbacks(other, nullptr, nullptr), KAZNOK7_NO_SUCH_ID },
        { "RegisterCallbacks(null)", api.RegisterCallbacks(id, nullptr, nullptr), KAZNOK7_OK },
        { "SendKey of an unknown id", api.SendKey(other, 1, 1, 0), KAZNOK7_NO_SUCH_ID },
        { "SendKey on a closed port", api.SendKey(id, 1, 1, 0), KAZNOK7_NOT_SENT },
        { "Remove of an unknown id", api.Remove(other), KAZNOK7_NO_SUCH_ID },
        { "Init", api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK },
        { "Init while running", api.Init(id, kBridgePort, 115200, &config), KAZNOK7_REFUSED },
    };
    // Nothing is called here; the loop compares results already collected, so one wrong row does
    // not hide the others.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    EXPECT_EQ(api.GetAudioNormalInfo(other), nullptr);
    const AudioNormalInfo* normal = api.GetAudioNormalInfo(id);
    ASSERT_NE(normal, nullptr);
    // A host may keep the pointer: a second call with the same id gives the same address.
    EXPECT_EQ(api.GetAudioNormalInfo(id), normal);
    // The unary plus makes a plain temporary of the field, so the macro does not bind a reference
    // into the record, and a byte-sized field would print as a number.
    EXPECT_EQ(+normal->SetupCategory, 1);
    EXPECT_EQ(+normal->SourceFlagClear, 1);
    // No module frame has been sent, so this is the value the record starts with. The reload test
    // relies on the same -99.
    EXPECT_EQ(+api.GetAHUExternaltempInfo(id)->OutsideTemperature, -99);

    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
    // A removed id is dead at once for Remove, the getters and SendKey alike, although the record
    // behind the getter is shared by the library's objects.
    EXPECT_EQ(api.Remove(id), KAZNOK7_NO_SUCH_ID);
    EXPECT_EQ(api.GetAudioNormalInfo(id), nullptr);
    EXPECT_EQ(api.SendKey(id, 1, 1, 0), KAZNOK7_NO_SUCH_ID);
    // Remove has to give the port back before it returns, since the check follows without a wait.
    EXPECT_EQ(CSerial::CheckPort(PortName().c_str()), CSerial::EPortAvailable);
}

TEST_P(Library, TwoObjectsHaveTwoIdsAndShareTheRecords)
{
    const int first = Create();
    const int second = Create();
    EXPECT_NE(first, second);
    // The id decides whether a getter answers, not which record it returns: both objects lead to
    // one address.
    EXPECT_EQ(api.GetAudioStringData(first), api.GetAudioStringData(second));
    EXPECT_EQ(api.Remove(first), KAZNOK7_OK);
    EXPECT_EQ(api.Remove(second), KAZNOK7_OK);
}

TEST_P(Library, CreateLeavesTheHostsRandomSequenceAlone)
{
    std::srand(77);
    const int expected[3] = { std::rand(), std::rand(), std::rand() };
    // Seeding with 77 again replays the same sequence, this time with two Create calls before the
    // draws. A Create that used the host's generator, by drawing or by seeding, would shift the
    // three numbers.
    std::srand(77);
    const int first = Create();
    const int second = Create();
    const int drawn[3] = { std::rand(), std::rand(), std::rand() };
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), std::begin(drawn)));
    EXPECT_EQ(api.Remove(first), KAZNOK7_OK);
    EXPECT_EQ(api.Remove(second), KAZNOK7_OK);
}

// Checks whole frames byte for byte, first from the start-up and then from SendKey. The first two
// bytes are the id, low byte first, so 0x09 0x10 is 0x1009, and 0x7E is the last byte.
TEST_P(Library, ExactWireBytes)
{
    ModuleEnd module(kBridgePort);
    const DeviceConfig config = HostConfig();
    const DeviceConfig before = config;
    const int id = Create();
    // Taken before Init, so that the whole start-up counts towards the 5 s limit below.
    const auto started = Clock::now();
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    EXPECT_EQ(std::memcmp(&config, &before, sizeof config), 0) << "the host's block is never written";
    // A second Init is refused before it touches the running link's settings.
    const DeviceConfig other = HostConfig(57);
    // The refused block names vehicle 57, which is 0x39. Had it reached the running link, the
    // fifth byte of a configuration frame could no longer be the expected 0x3D, which is 61.
    EXPECT_EQ(api.Init(id, kBridgePort, 115200, &other), KAZNOK7_REFUSED);
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    // A start-up that a loaded machine held past the keep-alive's 5 s lets the
    // keep-alive's configuration in before its refresh: such a run cannot tell.
    const bool beforeTheKeepAlive = Clock::now() - started < 5s;

    const Bytes configFrame { 0x09, 0x10, 0x04, 0x01, 0x3D, 0x00, 0x04, 0x96, 0x00, 0xBC, 0x35, 0x7E };
    const Bytes refreshFrame { 0x03, 0x10, 0xAE, 0x35, 0x7E };
    // For SendKey(id, 0x1234, 1, 7): after the id and five zeros come the last argument 0x07, the
    // state 0x01 and the key's low byte 0x34. Those ten bytes are the payload; three more close
    // the frame.
    const Bytes keyFrame { 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x34, 0xB1, 0x52, 0x7E };
    Bytes raw = module.Raw();
    if (std::string(GetParam()) == "KAZNOK72013") {
        // Two configurations of 12 bytes and a refresh of 5 make 29. The assertion must come
        // first, because the slices below would otherwise run past the end of the buffer.
        ASSERT_GE(raw.size(), configFrame.size() * 2 + refreshFrame.size());
        EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 12), configFrame);
        EXPECT_EQ(Bytes(raw.begin() + 12, raw.begin() + 24), configFrame);
        if (beforeTheKeepAlive) {
            EXPECT_EQ(Bytes(raw.begin() + 24, raw.begin() + 29), refreshFrame);
        }
    } else {
        // Vehicle 61 is outside the Grandeur library's table: refresh frames only.
        ASSERT_GE(raw.size(), refreshFrame.size());
        EXPECT_EQ(Bytes(raw.begin(), raw.begin() + 5), refreshFrame);
        EXPECT_FALSE(module.WaitFor(0x1009, 0));
    }

    // Drops the start-up's bytes, so that the wait and the search below look at what came after
    // this point.
    module.Clear();
    ASSERT_EQ(api.SendKey(id, 0x1234, 1, 7), KAZNOK7_OK);
    ASSERT_TRUE(module.WaitFor(0x1001, velka::test::CaseBudgetMs()));
    raw = module.Raw();
    // Searched for rather than expected at offset 0: just the first refresh was waited for, so
    // later start-up frames can still come before or after the key.
    const auto at = std::search(raw.begin(), raw.end(), keyFrame.begin(), keyFrame.end());
    EXPECT_NE(at, raw.end());

    // The wire's state byte is 1 for state 1 and 0 for the rest. The values 2 and -1 show that it
    // is neither a test for non-zero nor a cut to the low byte, which would give 0xFF for -1.
    struct KeyCase {
        int state;
        BYTE expected;
    } keys[] = { { 0, 0 }, { 1, 1 }, { 2, 0 }, { -1, 0 } };
    for (const auto& k : keys) {
        // Without this the wait could be met by the previous round's key frame, whose state byte
        // may differ.
        module.Clear();
        ASSERT_EQ(api.SendKey(id, 0x55, k.state, 0), KAZNOK7_OK);
        ASSERT_TRUE(module.WaitFor(0x1001, velka::test::CaseBudgetMs()));
        for (const auto& frame : module.Frames()) {
            // Start-up frames may be mixed in, so other ids are passed over.
            if (frame.id() == 0x1001) {
                ASSERT_EQ(frame.payload.size(), 10u);
                EXPECT_EQ(frame.payload[8], k.expected) << "state " << k.state;
                EXPECT_EQ(frame.payload[9], 0x55);
            }
        }
    }
    EXPECT_EQ(module.BadFrames(), 0);
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
}

TEST_P(Library, InvalidConfigSendsRefreshFramesOnly)
{
    ModuleEnd module(kBridgePort);
    const DeviceConfig config = HostConfig(62); // outside both tables
    const int id = Create();
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    // The start-up's four refreshes, however late a loaded machine brings
    // them, and nothing else up to the end, whose stop waits for the start-up:
    // a configuration would come among them. A slow run may see a
    // keep-alive's refresh after them.
    ASSERT_EQ(module.WaitFrames(4, velka::test::CaseBudgetMs()).size(), 4u);
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
    const auto frames = module.Frames();
    EXPECT_GE(frames.size(), 4u);
    for (const auto& frame : frames)
        EXPECT_EQ(frame.id(), 0x1003);
}

TEST_P(Library, InitOnAPortHeldElsewhereGives4)
{
    ModuleEnd module(kBridgePort);
    CSerial holder;
    // The port is taken through CSerial first, so the library's own attempt to open it has to
    // fail.
    ASSERT_EQ(holder.Open(PortName().c_str()), 0);
    const DeviceConfig config = HostConfig();
    const int id = Create();
    EXPECT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_REFUSED);
    holder.Close();
    // A refused Init leaves the object in place: its id is still valid and still has to be
    // removed.
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
    // The refused Init must not have written to the line that the other holder had open.
    EXPECT_TRUE(module.Frames().empty());
}

// What the entries saw.
struct Seen {
    // Guards the containers. The record copies below are written outside it, before Note takes the
    // lock; a test reads them once Calls has shown the count, or after Remove.
    std::mutex mutex;
    std::set<DWORD> threads;
    std::set<const void*> contexts;
    // The addresses each entry was handed, which show whether the library reuses one record or
    // makes a new one for each call.
    std::map<std::string, std::set<const void*>> records;
    std::map<std::string, int> calls;
    ModuleVersionInfo version;
    ModuleIdInfo identity;
    ModuleStatusInfo status;
    KeyRecordInfo key;

    void Note(const char* entry, void* context, const void* record)
    {
        std::lock_guard lock(mutex);
        threads.insert(GetCurrentThreadId());
        contexts.insert(context);
        records[entry].insert(record);
        // Counted last and under the lock, so a count seen through Calls covers everything the
        // entry has stored.
        ++calls[entry];
    }
    int Calls(const std::string& entry)
    {
        std::lock_guard lock(mutex);
        // Looking up an entry that has not been called inserts it with 0, so even this read
        // changes the map and needs the lock.
        return calls[entry];
    }
};

// Each entry keeps its record before counting the call: a test that waited
// for the count reads the record that came with it.
K7CallbackTable RecordingTable()
{
    // The empty braces leave the entries that are not set below null. The lambdas capture nothing,
    // which lets them become plain function pointers; their state comes in through the context.
    K7CallbackTable table {};
    table.OnModuleVersion = [](void* c, const ModuleVersionInfo* r) {
        // The contents are copied because the library uses the same record again for the next
        // frame.
        static_cast<Seen*>(c)->version = *r;
        static_cast<Seen*>(c)->Note("OnModuleVersion", c, r);
        return 0;
    };
    table.OnModuleIdInfo = [](void* c, const ModuleIdInfo* r) {
        static_cast<Seen*>(c)->identity = *r;
        static_cast<Seen*>(c)->Note("OnModuleIdInfo", c, r);
        return 0;
    };
    table.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo* r) {
        static_cast<Seen*>(c)->status = *r;
        static_cast<Seen*>(c)->Note("OnModuleStatusInfo", c, r);
        return 0;
    };
    table.OnKeyRecord = [](void* c, const KeyRecordInfo* r) {
        static_cast<Seen*>(c)->key = *r;
        static_cast<Seen*>(c)->Note("OnKeyRecord", c, r);
        return 0;
    };
    return table;
}

// Polls on the calling thread every 5 ms. The condition is tested before the deadline, so one that
// already holds gives true even when the time is up.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = CaseDeadline(std::chrono::milliseconds(timeoutMs));
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

TEST_P(Library, ModuleRecordsArriveOnOneLibraryThread)
{
    ModuleEnd module(kBridgePort);
    Seen seen;
    const K7CallbackTable table = RecordingTable();
    const DeviceConfig config = HostConfig(57); // inside both tables
    const int id = Create();
    // Registered before Init, so that there is no moment when the link runs without a table.
    ASSERT_EQ(api.RegisterCallbacks(id, &table, &seen), KAZNOK7_OK);
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    // The first configuration shows that the link is up before the module starts to talk.
    ASSERT_TRUE(module.WaitFor(0x1009, velka::test::CaseBudgetMs()));

    // Two rounds are needed to see whether the second record of a kind arrives at the same address
    // as the first.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(module.Send(0x2000, kVersionData));
        // Seen below as maker 4, product 1, type 17, variant 'A' and vehicle 57; the last byte,
        // 25, becomes the text "2.5".
        ASSERT_TRUE(module.Send(0x2009, { 4, 1, 17, 0, 'A', 57, 0, 25 }));
        ASSERT_TRUE(module.Send(0x2001, kStatusData));
        ASSERT_TRUE(module.Send(0x2003, { 2, 0x21, 1, 0, 9 }));
    }
    // The key record is the last frame of each round and one thread delivers them in order, so its
    // second call means that the other kinds have arrived twice as well.
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls("OnKeyRecord") == 2; }, velka::test::CaseBudgetMs()));
    // Ends the deliveries first, since the checks below read Seen without its lock.
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);

    EXPECT_EQ(platform::ReadText(&seen.version.ModuleName), u"VELKA7");
    EXPECT_EQ(platform::ReadText(&seen.version.ModuleVersionText), u"0.7");
    EXPECT_EQ(+seen.version.ModuleInfoByte, 4);
    EXPECT_EQ(+seen.identity.MakerIndex, 4);
    EXPECT_EQ(+seen.identity.ProductNumber, 1);
    EXPECT_EQ(+seen.identity.ModuleTypeIndex, 17);
    EXPECT_EQ(+seen.identity.Variant, 'A');
    EXPECT_EQ(+seen.identity.VehicleIndex, 57);
    EXPECT_EQ(platform::ReadText(&seen.identity.VersionText), u"2.5");
    EXPECT_DOUBLE_EQ(+seen.status.Voltage, 12.4);
    EXPECT_EQ(+seen.status.IlluminationOn, 1);
    EXPECT_EQ(+seen.status.IlluminationLevel, 127);
    EXPECT_EQ(+seen.key.KeyType, 2);
    EXPECT_EQ(+seen.key.KeyCode, 0x21);
    EXPECT_EQ(+seen.key.KeyKind, 1);
    EXPECT_EQ(+seen.key.KeyValue, 0);
    EXPECT_EQ(+seen.key.KeyExtra, 9);

    EXPECT_EQ(seen.threads.size(), 1u);
    // The single delivering thread must not be the host's own: entries are not called from inside
    // Init or Remove here.
    EXPECT_EQ(seen.threads.count(GetCurrentThreadId()), 0u);
    EXPECT_EQ(seen.contexts, std::set<const void*> { &seen });
    for (const auto& [entry, addresses] : seen.records) {
        EXPECT_EQ(seen.calls[entry], 2) << entry;
        EXPECT_EQ(addresses.size(), 1u) << entry;
    }
}

TEST_P(Library, TheLineIsRawBothWays)
{
    ModuleEnd module(kBridgePort);
    Seen seen;
    const K7CallbackTable table = RecordingTable();
    const DeviceConfig config = HostConfig(57);
    const int id = Create();
    ASSERT_EQ(api.RegisterCallbacks(id, &table, &seen), KAZNOK7_OK);
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    ASSERT_TRUE(module.WaitFor(0x1009, velka::test::CaseBudgetMs()));

    // CR, LF, XON, XOFF, ^C, DEL: a cooked line would eat or change them.
    const Bytes awkward { 0x0D, 0x0A, 0x11, 0x13, 0x03 };
    ASSERT_TRUE(module.Send(0x2003, awkward));
    ASSERT_TRUE(module.Send(0x2003, { 0x7F, 0x1A, 0x1C, 0x00, 0xFF }));
    ASSERT_TRUE(WaitUntil([&] { return seen.Calls("OnKeyRecord") == 2; }, velka::test::CaseBudgetMs()));
    // Seen keeps the latest record, so these fields belong to the second frame.
    EXPECT_EQ(+seen.key.KeyType, 0x7F);
    EXPECT_EQ(+seen.key.KeyCode, 0x1A);
    EXPECT_EQ(+seen.key.KeyKind, 0x1C);
    EXPECT_EQ(+seen.key.KeyExtra, 0xFF);

    module.Clear();
    ASSERT_EQ(api.SendKey(id, 0x0D, 1, 0x11), KAZNOK7_OK);
    ASSERT_EQ(api.SendKey(id, 0x7F, 1, 0x03), KAZNOK7_OK);
    ASSERT_TRUE(WaitUntil(
        [&] {
            // Counts by adding the comparison's 0 or 1. Start-up frames still arrive on the line,
            // so the total number of frames would say nothing.
            int keys = 0;
            for (const auto& frame : module.Frames())
                keys += frame.id() == 0x1001;
            return keys == 2;
        },
        velka::test::CaseBudgetMs()));
    std::vector<Bytes> keys;
    for (const auto& frame : module.Frames())
        if (frame.id() == 0x1001)
            keys.push_back(frame.payload);
    // The wait above has made sure of two key frames, so both indexes exist, and they stand in the
    // order of the SendKey calls. The last argument 0x11 comes before the state, and the key 0x0D
    // is at the end.
    EXPECT_EQ(keys[0], (Bytes { 0x01, 0x10, 0, 0, 0, 0, 0, 0x11, 1, 0x0D }));
    EXPECT_EQ(keys[1], (Bytes { 0x01, 0x10, 0, 0, 0, 0, 0, 0x03, 1, 0x7F }));
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
}

// A status entry that takes its time, and one that tries to remove its own object.
struct Slow {
    // The entry gets nothing but its context, so the api and the id travel in here for its call to
    // Remove.
    BridgeApi* api { nullptr };
    int id { -1 };
    std::atomic<int> entered { 0 };
    std::atomic<int> finished { 0 };
    std::atomic<int> selfRemove { -1 };
};

// Remove is called twice for one object: from its own entry, where it must be refused, and from
// the host while that entry sleeps, where it must wait.
TEST_P(Library, RemoveDuringASlowEntryWaitsForItAndCallsNothingAfter)
{
    ModuleEnd module(kBridgePort);
    Slow slow;
    slow.api = &api;
    K7CallbackTable table {};
    table.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo*) {
        auto* s = static_cast<Slow*>(c);
        // Counted before anything slow, so the test can act while the entry is still running.
        ++s->entered;
        // Remove waits for a running entry, so granting this call would make the entry wait for
        // itself.
        s->selfRemove = s->api->Remove(s->id);
        // Long enough for the host's Remove to fall inside the entry; the test polls every 5 ms.
        std::this_thread::sleep_for(400ms);
        ++s->finished;
        return 0;
    };
    const DeviceConfig config = HostConfig(57);
    // Stored before Init, because the entry reads it on the library's thread.
    slow.id = Create();
    ASSERT_EQ(api.RegisterCallbacks(slow.id, &table, &slow), KAZNOK7_OK);
    ASSERT_EQ(api.Init(slow.id, kBridgePort, 115200, &config), KAZNOK7_OK);
    ASSERT_TRUE(module.WaitFor(0x1009, velka::test::CaseBudgetMs()));
    ASSERT_TRUE(module.Send(0x2001, kStatusData));
    ASSERT_TRUE(WaitUntil([&] { return slow.entered == 1; }, velka::test::CaseBudgetMs()));
    EXPECT_EQ(CSerial::CheckPort(PortName().c_str()), CSerial::EPortInUse);

    EXPECT_EQ(api.Remove(slow.id), KAZNOK7_OK);
    // Checked without a wait: if Remove returned before the entry had ended, this would still be
    // 0.
    EXPECT_EQ(slow.finished, 1);
    EXPECT_EQ(slow.selfRemove, KAZNOK7_REFUSED);
    EXPECT_EQ(CSerial::CheckPort(PortName().c_str()), CSerial::EPortAvailable);

    // The result is ignored, since the library's end is closed. What counts is that no entry runs
    // in the next 200 ms.
    module.Send(0x2001, kStatusData);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(slow.entered, 1);
}

// Loads the library itself, so that it can really be unloaded.
class Unload : public ::testing::TestWithParam<const char*> { };
INSTANTIATE_TEST_SUITE_P(Bridge, Unload, ::testing::ValuesIn(velka::test::kBridgeLibraries), velka::test::ParamName());

TEST_P(Unload, WithoutRemoveStopsTheLinkAndAReloadShowsTheDefaults)
{
#ifdef VELKA_TEST_LSAN
    // The release and thread-checked builds unload it; this leak checker's
    // tracer crashes at exit reading the unloaded library's thread-locals.
    GTEST_SKIP() << "the leak checker can't outlive an unloaded library";
#endif
    // A handle of the test's own, which it can close and open again in the middle of the case.
    BridgeApi api;
    ASSERT_TRUE(api.Load(GetParam(), true)) << dlerror();
    ModuleEnd module(kBridgePort);
    const DeviceConfig config = HostConfig(57);
    int id = -1;
    ASSERT_EQ(api.Create(&id), KAZNOK7_OK);
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    ASSERT_TRUE(module.WaitFor(0x1009, velka::test::CaseBudgetMs()));
    // A mark in a record, to see whether the next load starts afresh.
    auto* temperature = const_cast<AHUExternaltempInfo*>(api.GetAHUExternaltempInfo(id));
    // The getter hands out a const pointer, so the cast is needed to write. Any value other than
    // the default -99 would do as a mark.
    temperature->OutsideTemperature = 21;

    // Remove is left out on purpose: unloading alone has to stop the threads and close the port.
    api.Unload();
    EXPECT_EQ(CSerial::CheckPort(PortName().c_str()), CSerial::EPortAvailable);
    // What was written before the close is read once the reader goes quiet.
    for (std::size_t read = module.Raw().size() + 1; read != module.Raw().size();) {
        read = module.Raw().size();
        std::this_thread::sleep_for(100ms);
    }
    module.Clear();
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(module.Frames().empty()) << "the link kept running after unloading";

    ASSERT_TRUE(api.Load(GetParam(), true));
    int again = -1;
    ASSERT_EQ(api.Create(&again), KAZNOK7_OK);
    ASSERT_NE(api.GetAHUExternaltempInfo(again), nullptr);
    // The mark of 21 must be gone, which shows that the records were set up anew rather than kept
    // from the first load.
    EXPECT_EQ(+api.GetAHUExternaltempInfo(again)->OutsideTemperature, -99);
    EXPECT_EQ(api.Remove(again), KAZNOK7_OK);
}

TEST_P(Library, TwoThreadsSendKeysThroughTheStartupAndNoFrameIsTorn)
{
    ModuleEnd module(kBridgePort);
    const DeviceConfig config = HostConfig(57);
    const int id = Create();
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    // Counts accepted keys, not attempts: a refused SendKey owes no frame, so this is the number
    // the line must show.
    std::atomic<int> sent { 0 };
    auto hammer = [&](int key) {
        // Each thread sends for 1.7 s from right after Init, so the keys compete with the
        // start-up's own frames for the line.
        const auto end = Clock::now() + 1700ms;
        while (Clock::now() < end) {
            if (api.SendKey(id, key, 1, 0) == KAZNOK7_OK)
                ++sent;
            std::this_thread::sleep_for(1ms);
        }
    };
    std::thread first(hammer, 0x11);
    std::thread second(hammer, 0x22);
    first.join();
    second.join();
    // The start-up's last refresh and every key.
    EXPECT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs(), 4)
        && module.WaitFor(0x1001, velka::test::CaseBudgetMs(), sent.load()));
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);

    // The start-up's five configurations come before its last refresh; a slow
    // run may see a keep-alive's after it.
    int keys = 0, configs = 0, refreshes = 0;
    for (const auto& frame : module.Frames()) {
        keys += frame.id() == 0x1001;
        configs += frame.id() == 0x1009 && refreshes < 4;
        refreshes += frame.id() == 0x1003;
    }
    // Writes that ran into each other would show up here as a damaged frame, or below as a key
    // that is missing.
    EXPECT_EQ(module.BadFrames(), 0);
    EXPECT_GT(sent.load(), 0);
    EXPECT_EQ(keys, sent.load());
    EXPECT_EQ(configs, 5);
    EXPECT_EQ(refreshes, 4);
}

// Hosts on several threads, and callbacks that call back in.
struct Nested {
    BridgeApi* api { nullptr };
    std::atomic<int> calls { 0 };
    std::atomic<int> failures { 0 };
};

TEST_P(Library, CreateRemoveAndGettersOnSeveralThreadsAndFromCallbacks)
{
    ModuleEnd module(kBridgePort);
    Nested nested;
    nested.api = &api;
    K7CallbackTable table {};
    table.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo*) {
        auto* n = static_cast<Nested*>(c);
        ++n->calls;
        int id = -1;
        // Makes, reads and removes another object from inside an entry, which is allowed, unlike
        // removing the object being served. The chain stops at the first step that fails, so a
        // call adds at most one failure.
        if (n->api->Create(&id) != KAZNOK7_OK || !n->api->GetAudioNormalInfo(id) || n->api->Remove(id) != KAZNOK7_OK)
            ++n->failures;
        return 0;
    };
    const DeviceConfig config = HostConfig(57);
    const int runner = Create();
    ASSERT_EQ(api.RegisterCallbacks(runner, &table, &nested), KAZNOK7_OK);
    ASSERT_EQ(api.Init(runner, kBridgePort, 115200, &config), KAZNOK7_OK);
    ASSERT_TRUE(module.WaitFor(0x1009, velka::test::CaseBudgetMs()));

    std::atomic<int> failures { 0 };
    // Three threads run this, making 600 objects in all, while the runner's id must keep answering
    // and its link keeps delivering.
    auto host = [&] {
        for (int i = 0; i < 200; ++i) {
            int id = -1;
            if (api.Create(&id) != KAZNOK7_OK)
                ++failures;
            if (!api.GetAudioRadioInfo(id) || !api.GetAudioNormalInfo(runner))
                ++failures;
            api.RegisterCallbacks(id, nullptr, nullptr);
            if (api.Remove(id) != KAZNOK7_OK)
                ++failures;
        }
    };
    std::vector<std::thread> hosts;
    for (int i = 0; i < 3; ++i)
        hosts.emplace_back(host);
    for (int i = 0; i < 20; ++i)
        module.Send(0x2001, kStatusData);
    for (auto& t : hosts)
        t.join();
    ASSERT_TRUE(WaitUntil([&] { return nested.calls == 20; }, velka::test::CaseBudgetMs()));
    // An entry counts itself before it does its work, so 20 calls do not yet mean 20 finished
    // ones. Remove waits for the last, and after it the failures are final.
    EXPECT_EQ(api.Remove(runner), KAZNOK7_OK);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(nested.failures, 0);
}

// Two objects on two ports: their threads decode and call the host one at a
// time, and one waiting for the other still stops when removed.
struct Pair {
    // How many entries are running at this moment, over both objects.
    std::atomic<int> inside { 0 };
    std::atomic<int> overlaps { 0 };
    std::atomic<int> calls { 0 };
    std::atomic<int> slowEntered { 0 };
    std::atomic<int> slowFinished { 0 };
    std::atomic<bool> release { false }; // ends the slow entry
};

int PairEntry(void* c, bool slow)
{
    auto* p = static_cast<Pair*>(c);
    // fetch_add gives the value from before the addition: 0 for an entry that is alone, 1 when
    // another one is still inside, which is an overlap.
    if (p->inside.fetch_add(1) != 0)
        ++p->overlaps;
    ++p->calls;
    if (slow) {
        // Until the test lets it go: a Remove that waited for this entry
        // would hold the test until the cap, and find it finished.
        ++p->slowEntered;
        WaitUntil([&] { return p->release.load(); }, 20000);
        ++p->slowFinished;
    }
    // Stays last, so that the slow wait counts as time inside.
    p->inside.fetch_sub(1);
    return 0;
}

TEST_P(Library, TwoObjectsDeliverOneAtATimeAndAWaitingOneStillStops)
{
    constexpr int kSecondPort = 5;
    ModuleEnd first(kBridgePort);
    ModuleEnd second(kSecondPort);
    Pair pair;
    K7CallbackTable table {};
    // The kind of frame picks the entry: a status runs the quick one, a key record the one that
    // holds on until released.
    table.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo*) { return PairEntry(c, false); };
    table.OnKeyRecord = [](void* c, const KeyRecordInfo*) { return PairEntry(c, true); };
    const DeviceConfig config = HostConfig(57);
    const int a = Create();
    const int b = Create();
    ASSERT_EQ(api.RegisterCallbacks(a, &table, &pair), KAZNOK7_OK);
    ASSERT_EQ(api.RegisterCallbacks(b, &table, &pair), KAZNOK7_OK);
    ASSERT_EQ(api.Init(a, kBridgePort, 115200, &config), KAZNOK7_OK);
    ASSERT_EQ(api.Init(b, kSecondPort, 115200, &config), KAZNOK7_OK);
    ASSERT_TRUE(first.WaitFor(0x1009, velka::test::CaseBudgetMs()));
    ASSERT_TRUE(second.WaitFor(0x1009, velka::test::CaseBudgetMs()));

    for (int i = 0; i < 50; ++i) {
        first.Send(0x2001, kStatusData);
        second.Send(0x2001, kStatusData);
    }
    // 50 frames on each of two ports make 100 calls, sent in turn so that both threads have work
    // at the same time.
    ASSERT_TRUE(WaitUntil([&] { return pair.calls == 100; }, velka::test::CaseBudgetMs()));
    EXPECT_EQ(pair.overlaps, 0);

    // Let B's start-up sequence end (its fourth refresh), so its Remove waits
    // for nothing of its own.
    ASSERT_TRUE(second.WaitFor(0x1003, velka::test::CaseBudgetMs(), 4));
    first.Send(0x2003, { 1, 2, 3, 4, 5 });
    ASSERT_TRUE(WaitUntil([&] { return pair.slowEntered == 1; }, velka::test::CaseBudgetMs()));
    second.Send(0x2001, kStatusData); // B's thread now waits for A's entry
    // Gives B's thread time to decode its status and reach the point where it waits for A's entry.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(api.Remove(b), KAZNOK7_OK);
    EXPECT_EQ(pair.slowFinished, 0) << "Remove of B waited for A's entry";
    // Has to come before Remove of A, which waits for the entry; unreleased, it would be held up
    // until the entry's 20 s cap.
    pair.release = true;
    EXPECT_EQ(api.Remove(a), KAZNOK7_OK);
    EXPECT_EQ(pair.slowFinished, 1);
    // B's status must not have slipped in beside A's slow entry either.
    EXPECT_EQ(pair.overlaps, 0);
}

// Entries of one table must see that table's context, however often the host
// swaps table and context.
struct Swapped {
    std::atomic<int> mismatches { 0 };
    std::atomic<int> calls { 0 };
};
// Global because the context pointer is the thing under test: the entries cannot reach their
// counters through it.
Swapped g_swapped;
// The two contexts serve by their addresses; their values are not read.
int g_contextA = 0;
int g_contextB = 0;

TEST_P(Library, TableAndContextAreSwappedAsOnePair)
{
    ModuleEnd module(kBridgePort);
    K7CallbackTable tableA {};
    tableA.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo*) {
        g_swapped.mismatches += c != &g_contextA;
        // Counted after the comparison, so once 200 calls are seen, the mismatches of all of them
        // are in.
        ++g_swapped.calls;
        return 0;
    };
    K7CallbackTable tableB {};
    tableB.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo*) {
        g_swapped.mismatches += c != &g_contextB;
        ++g_swapped.calls;
        return 0;
    };
    // The counters are global and the case runs once for each library, so an earlier run's numbers
    // must go.
    g_swapped.mismatches = 0;
    g_swapped.calls = 0;
    const DeviceConfig config = HostConfig(57);
    const int id = Create();
    // A table from the start: a status that came before the swapper's first
    // turn would otherwise find none and never be counted.
    ASSERT_EQ(api.RegisterCallbacks(id, &tableA, &g_contextA), KAZNOK7_OK);
    ASSERT_EQ(api.Init(id, kBridgePort, 115200, &config), KAZNOK7_OK);
    ASSERT_TRUE(module.WaitFor(0x1009, velka::test::CaseBudgetMs()));
    std::atomic<bool> done { false };
    std::thread swapper([&] {
        // Table A is in place already, so the even turns, the first among them, put in B and the
        // odd ones bring A back.
        for (int i = 0; !done; ++i) {
            if (i % 2)
                api.RegisterCallbacks(id, &tableA, &g_contextA);
            else
                api.RegisterCallbacks(id, &tableB, &g_contextB);
            // Now and then, not in a tight loop: a mutex is not fair, and a
            // spinning host could starve the serial thread on a busy machine.
            std::this_thread::sleep_for(50us);
        }
    });
    for (int i = 0; i < 200; ++i)
        module.Send(0x2001, kStatusData);
    // The result is dropped on purpose. An assertion would return here with the swapper still
    // running, and destroying a joinable thread ends the process; the count is checked after the
    // join instead.
    WaitUntil([&] { return g_swapped.calls == 200; }, velka::test::CaseBudgetMs());
    done = true;
    // Joined before Remove, so that the swapper does not call in with an id that is gone.
    swapper.join();
    EXPECT_EQ(api.Remove(id), KAZNOK7_OK);
    EXPECT_EQ(g_swapped.calls, 200);
    EXPECT_EQ(g_swapped.mismatches, 0);
}

}
