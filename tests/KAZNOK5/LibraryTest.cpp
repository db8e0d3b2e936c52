// KAZNOK5.so end to end: loaded by name, the module's end of the line on a
// pseudo-terminal: start-up bytes, records on the serial thread, a screen,
// paced keys, a resend, Remove closing the port, a clean unload.
#include "CECommonFiles/Serial/Serial.h"
#include "CEDLLCommonFiles/KAZNOK5Bridge.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/module/Module.h"
#include "tests/KAZNOK5/K5LibraryTables.h"
#include "tests/KAZNOK5/K5RecordingListener.h"
#include "tests/support/ExportedNames.h"
#include "tests/support/LeakCheck.h"
#include "tests/support/ModuleEnd.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::ModuleEnd;

constexpr int kLibraryPort = 173;

std::string LibraryPath(const std::string& library = "KAZNOK5")
{
    return std::string(VELKA_BIN_DIR) + "/" + library + ".so";
}

// Entry points are looked up by name, so a renamed or missing export fails the test at run time
// instead of at link time.
struct Api {
    HMODULE module { nullptr };
    k5::CreateFn Create {};
    k5::InitFn Init {};
    k5::RegisterCallbacksFn RegisterCallbacks {};
    k5::RemoveFn Remove {};
    k5::SendKeyFn SendKey {};

    bool Load()
    {
        // LoadLibraryW takes UTF-16. Widening one char at a time is right for an ASCII path.
        std::u16string path;
        for (char c : LibraryPath())
            path.push_back(static_cast<char16_t>(c));
        module = LoadLibraryW(path.c_str());
        if (!module)
            return false;
        Bind(Create, "KAZNOK5_Create");
        Bind(Init, "KAZNOK5_Init");
        Bind(RegisterCallbacks, "KAZNOK5_RegisterCallbacks");
        Bind(Remove, "KAZNOK5_Remove");
        Bind(SendKey, "KAZNOK5_SendKey");
        // GetProcAddress gives null for an unknown name, so one missing entry makes Load fail
        // before the test calls through it.
        return Create && Init && RegisterCallbacks && Remove && SendKey;
    }
    // Fn is deduced from the member, so the cast follows the k5 type. The compiler cannot check
    // that type against the exported function.
    template <class Fn>
    void Bind(Fn& fn, const char* name)
    {
        fn = reinterpret_cast<Fn>(GetProcAddress(module, name));
    }
};

struct RecordHost {
    std::mutex mutex;
    // A default id means that no record has come yet; Keep stores the first caller's id here.
    std::thread::id serial;
    bool oneThread { true };
    std::vector<Bytes> versions, ids, statuses, keys;
    std::vector<int> screenLengths;
    Bytes screen;
    // Remove of the object, tried from inside the key entry.
    k5::RemoveFn remove {};
    int id { -1 };
    int removeInEntry { -1 };

    // Copies the record's bytes, so they can be compared after the entry has returned. The first
    // call fixes the expected thread, and one call from another thread leaves oneThread false for
    // good. Screens do not pass through here, so their thread is not checked.
    template <class Record>
    void Keep(std::vector<Bytes>& list, const Record* record, std::size_t size)
    {
        std::lock_guard lock(mutex);
        if (serial == std::thread::id())
            serial = std::this_thread::get_id();
        oneThread = oneThread && serial == std::this_thread::get_id();
        const auto* bytes = reinterpret_cast<const BYTE*>(record);
        list.emplace_back(bytes, bytes + size);
    }
    template <class Predicate>
    bool WaitUntil(Predicate&& done)
    {
        return velka::test::WaitUntil(mutex, done);
    }
};

k5::K5CallbackTable Table()
{
    // Entries not set below stay null. The lambdas capture nothing, as plain function pointers
    // require, and reach the host through the context pointer.
    k5::K5CallbackTable table {};
    table.OnModuleVersion = [](void* c, const k5::ModuleVersionInfo* r) {
        static_cast<RecordHost*>(c)->Keep(static_cast<RecordHost*>(c)->versions, r, sizeof *r);
        return 1;
    };
    table.OnModuleIdInfo = [](void* c, const k5::ModuleIdInfo* r) {
        static_cast<RecordHost*>(c)->Keep(static_cast<RecordHost*>(c)->ids, r, sizeof *r);
        return 1;
    };
    table.OnModuleStatusInfo = [](void* c, const void* r) {
        // The entry gets an untyped pointer, so the size is fixed here to the S4 layout; a library
        // with another status record would need another size.
        static_cast<RecordHost*>(c)->Keep(static_cast<RecordHost*>(c)->statuses, r, sizeof(k5::ModuleStatusS4));
        return 1;
    };
    table.OnModuleKey = [](void* c, const k5::KeyRecordK2* r) {
        auto* host = static_cast<RecordHost*>(c);
        // Runs before Keep, so the result is stored by the time the key is listed, and the host's
        // mutex is not held during the call.
        if (host->remove)
            host->removeInEntry = host->remove(host->id);
        host->Keep(host->keys, r, sizeof *r);
        return 1;
    };
    table.OnScreenData = [](void* c, const void* r) {
        auto* host = static_cast<RecordHost*>(c);
        const auto* screen = static_cast<const k5::ScreenDataK5*>(r);
        std::lock_guard lock(host->mutex);
        host->screenLengths.push_back(screen->ScreenLength);
        host->screen.assign(screen->Screen, screen->Screen + 8);
        return 1;
    };
    return table;
}

// Each library's export set: the four, plus what its build has.
TEST(K5Library, ExportSets)
{
    const std::set<std::string> four { "KAZNOK5_Create", "KAZNOK5_Init", "KAZNOK5_RegisterCallbacks",
        "KAZNOK5_Remove" };
    for (const auto& [library, extra] : velka::test::k5libraries::kExportSets) {
        // Every name takes the KAZNOK5_ prefix, whatever the library's file is called. The sets
        // must be equal, so an unexpected export fails too.
        std::set<std::string> expected = four;
        for (const auto& name : extra)
            expected.insert("KAZNOK5_" + name);
        EXPECT_EQ(velka::test::ExportedNames(LibraryPath(library)), expected) << library;
    }
}

TEST(K5Library, EndToEnd)
{
    ModuleEnd module(kLibraryPort);
    Api api;
    ASSERT_TRUE(api.Load());
    EXPECT_EQ(api.Create(nullptr), k5::kNoObjectMade);
    int id = -1;
    ASSERT_EQ(api.Create(&id), k5::kOk);
    const DeviceConfig config { 0, 4, 0, 20, 4, 150 };
    // Only one object was made, so the next id names none.
    EXPECT_EQ(api.Init(id + 1, kLibraryPort, 115200, &config), k5::kNoSuchId);
    EXPECT_EQ(api.Init(id, kLibraryPort, 115200, nullptr), k5::kInitFailed);
    RecordHost host;
    host.remove = api.Remove;
    host.id = id;
    const k5::K5CallbackTable table = Table();
    EXPECT_EQ(api.RegisterCallbacks(id, nullptr, nullptr), k5::kOk);
    ASSERT_EQ(api.RegisterCallbacks(id, &table, &host), k5::kOk);
    ASSERT_EQ(api.Init(id, kLibraryPort, 115200, &config), k5::kOk);
    // A second Init on a running object is refused, and the first link carries on.
    EXPECT_EQ(api.Init(id, kLibraryPort, 115200, &config), k5::kInitFailed);

    // The opening on the wire, byte for byte.
    const auto opening = module.WaitFrames(5, velka::test::CaseBudgetMs());
    ASSERT_GE(opening.size(), 5u);
    const Bytes raw = module.Raw();
    // Three zero frames of 7 bytes and one 0x1000 frame of 13 make 34 bytes; the fifth frame is
    // only counted. Ids go low byte first (00 10), two check bytes precede each closing 7E, and
    // the config's last values, 4 and 150, appear as 04 96.
    const Bytes expectedStart { 0x00, 0x00, 0x00, 0x00, 0xDE, 0xFC, 0x7E, 0x00, 0x00, 0x00, 0x00, 0xDE, 0xFC, 0x7E,
        0x00, 0x00, 0x00, 0x00, 0xDE, 0xFC, 0x7E, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x96, 0x00, 0x00,
        0xB2, 0x7E };
    ASSERT_GE(raw.size(), expectedStart.size());
    EXPECT_EQ(Bytes(raw.begin(), raw.begin() + static_cast<long>(expectedStart.size())), expectedStart);
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));
    {
        const Bytes all = module.Raw();
        const Bytes refresh { 0x03, 0x10, 0xAE, 0x35, 0x7E };
        EXPECT_NE(std::search(all.begin(), all.end(), refresh.begin(), refresh.end()), all.end());
    }

    // Records, all on one thread.
    Bytes name { 25, 0x42 };
    for (char c : std::string("K5 MODULE"))
        name.push_back(static_cast<BYTE>(c));
    // The closing zero ends the name. Of the bytes before it, 25 is expected back as version "2.5"
    // and 0x42 as Extra.
    name.push_back(0);
    module.Send(0x2000, name);
    module.Send(0x2009, { 4, 1, 17, 0, 'A', 5, 0, 12, 3 });
    module.Send(0x2003, { 0x15, 1, 2, 3, 4 });
    // The payload holds 0x7E, the byte that ends a frame, so it must survive the framing. One 0x41
    // is sent and eight are expected, so the data is expanded, not copied. Segments 1 to 3
    // complete the single screen of length 4.
    module.Send(0x6000, { 0, 4, 0, 4, 0, 0, 0x7E, 0x41, 0x10, 0x42 });
    for (BYTE index = 1; index < 4; ++index)
        module.Send(0x6000, { 0, 0, 0, 4, 0, index });
    ASSERT_TRUE(host.WaitUntil([&] {
        return !host.versions.empty() && !host.ids.empty() && !host.keys.empty() && !host.screenLengths.empty();
    }));
    {
        std::lock_guard lock(host.mutex);
        EXPECT_TRUE(host.oneThread);
        EXPECT_EQ(host.removeInEntry, k5::kInitFailed); // refused, as in every family
        k5::ModuleVersionInfo version {};
        std::memcpy(&version, host.versions[0].data(), sizeof version);
        EXPECT_EQ(velka::test::FieldText(version.ModuleName), u"K5 MODULE");
        EXPECT_EQ(velka::test::FieldText(version.Version), u"2.5");
        EXPECT_EQ(version.Extra, 0x42);
        // The first four payload bytes widen to 32-bit little-endian values and the fifth stays a
        // byte: 4 * 4 + 1 = 17.
        EXPECT_EQ(host.keys[0], (Bytes { 0x15, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4 }));
        EXPECT_EQ(host.screenLengths, std::vector<int> { 4 });
        EXPECT_EQ(host.screen, (Bytes { 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41, 0x41 }));
    }

    // Keys: the exact bytes, 100 ms apart at least.
    module.Clear();
    const auto firstSent = velka::test::Clock::now();
    EXPECT_EQ(api.SendKey(id, 0x15, 1, 7), k5::kOk);
    // The first key must be on the wire before the next is queued, since a newer key can replace
    // one still waiting.
    ASSERT_TRUE(module.WaitFor(0x1001, velka::test::CaseBudgetMs()));
    EXPECT_EQ(api.SendKey(id + 1, 0x15, 1, 7), k5::kNoSuchId);
    EXPECT_EQ(api.SendKey(id, 0x1FF, 2, 0), k5::kOk);
    ASSERT_TRUE(module.WaitFor(0x1001, velka::test::CaseBudgetMs(), 2));
    {
        const Bytes all = module.Raw();
        // After the id come the last argument (07), the middle one (01) and the key (15).
        const Bytes key { 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x01, 0x15, 0x3A, 0x62, 0x7E };
        EXPECT_NE(std::search(all.begin(), all.end(), key.begin(), key.end()), all.end());
        std::vector<velka::test::Clock::time_point> times;
        for (const auto& frame : module.Frames())
            if (frame.id() == 0x1001)
                times.push_back(frame.time);
        // Exactly two: the call with the unknown id put nothing on the wire.
        ASSERT_EQ(times.size(), 2u);
        // The second left 100 ms after the first, which left after the call;
        // a late reader only stamps it later.
        EXPECT_GE(times[1] - firstSent, std::chrono::milliseconds(95));
    }

    // Flags 0, 1, 0: one resend (burst, 500 ms, refresh) beside the keep-alive.
    module.Clear();
    // A byte of 7 reads as flag 0 and a byte of 0 as flag 1. The resend is asked for when the flag
    // returns to 0 after a 1.
    for (BYTE flagByte : { 7, 0, 7 }) {
        module.Send(0x2001, { 10, flagByte, 0, 0, 0, 0, 0, 0 });
        Sleep(50);
    }
    ASSERT_TRUE(module.WaitFor(0x1003, velka::test::CaseBudgetMs()));

    EXPECT_EQ(api.Remove(id), k5::kOk);
    // The first Remove gave up the id, so the same call now finds no object.
    EXPECT_EQ(api.Remove(id), k5::kNoSuchId);
    // The port is closed: it can be opened exclusively again.
    EXPECT_EQ(CSerial::CheckPort(kLibraryPort), CSerial::EPortAvailable);
#ifndef VELKA_TEST_LSAN
    // Comes after Remove, because the entry pointers lead into the library's code.
    EXPECT_TRUE(FreeLibrary(api.module));
#endif
}

}
