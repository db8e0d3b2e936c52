// Object manager, export codes and the string converter.
#include "CECommonFiles/DLL/DLLExports.h"
#include "CECommonFiles/StringConvert/StrConv.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace {

using velka::test::TraceRecorder;

// A main object whose Init answers as told and whose Deinit can be held.
struct FakeObject : IDLLObject {
    // The tests do not construct a FakeObject themselves and see only ids, so everything they
    // steer or measure is static. live rises in the constructor and falls in the destructor, which
    // shows whether an object was really deleted.
    static inline std::atomic<int> live { 0 };
    static inline std::atomic<bool> initAnswer { true };
    static inline std::mutex gate;
    static inline std::condition_variable opened;
    // Read and written under gate, so a Deinit that is about to wait cannot miss the change.
    static inline bool holdDeinit { false };
    static inline std::atomic<int> deinits { 0 };

    FakeObject() { ++live; }
    ~FakeObject() override { --live; }
    BOOL Init(int, int, const DeviceConfig*) override { return initAnswer ? TRUE : FALSE; }
    BOOL Deinit() override
    {
        // Counted before the wait: a test can see that Deinit has been entered while it is still
        // held.
        ++deinits;
        std::unique_lock lock(gate);
        // The predicate is tested first, so Deinit returns at once when nothing holds it.
        opened.wait(lock, [] { return !holdDeinit; });
        return TRUE;
    }
    BOOL RegisterCallbacks(const int*, void*) { return TRUE; }
};

// Binds the export functions to FakeObject. The 4 in kRefused is the code Init is expected to give
// when the object's own Init answers FALSE.
struct FakeTraits {
    using Object = FakeObject;
    static constexpr const char* kPrefix = "FAKE";
    static constexpr int kRefused = 4;
};
using Exports = DLLExports<FakeTraits>;
using Manager = DLLObjectManager<FakeObject>;

// Get is checked by address: it hands this pointer back for a known id and nullptr for an unknown
// one.
const int kRecord = 42;

TEST(ObjectManager, ExportCodesThroughTheLifecycle)
{
    // Declared before the manager, so it is destroyed after it and still records while the manager
    // goes down.
    TraceRecorder traces;
    Manager manager;
    DeviceConfig config;
    int id = -5;
    EXPECT_EQ(Exports::Create(manager, nullptr), 2);
    ASSERT_EQ(Exports::Create(manager, &id), 0);
    EXPECT_GE(id, 0);
    EXPECT_LE(id, dll::kMaxObjectId);
    EXPECT_EQ(traces.count("DLL_OBJ_MGR : DLL object for ID [" + std::to_string(id) + "] is created."), 1);

    // One object exists, so the neighbouring id is free. An id of kMaxObjectId wraps to 0 to stay
    // inside the valid range.
    const int unknown = id + 1 > dll::kMaxObjectId ? 0 : id + 1;
    // The calls run while the array is initialised, from top to bottom, so Init precedes
    // RegisterCallbacks. The loop below just compares stored codes.
    struct Case {
        const char* what;
        int result;
        int expected;
    } cases[] = {
        { "Init of an unknown id", Exports::Init(manager, unknown, 4, 115200, &config), 3 },
        { "Remove of an unknown id", Exports::Remove(manager, unknown), 3 },
        { "RegisterCallbacks of an unknown id", Exports::RegisterCallbacks<int>(manager, unknown, nullptr, nullptr),
            3 },
        { "Init", Exports::Init(manager, id, 4, 115200, &config), 0 },
        { "RegisterCallbacks", Exports::RegisterCallbacks<int>(manager, id, &kRecord, nullptr), 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;

    // Shared by all tests in the process, so it goes back to true right after the refused Init.
    FakeObject::initAnswer = false;
    EXPECT_EQ(Exports::Init(manager, id, 4, 115200, &config), 4);
    FakeObject::initAnswer = true;

    EXPECT_EQ(Exports::Get(manager, unknown, &kRecord), nullptr);
    EXPECT_EQ(Exports::Get(manager, id, &kRecord), &kRecord);

    EXPECT_EQ(Exports::Remove(manager, id), 0);
    EXPECT_EQ(FakeObject::live, 0);
    EXPECT_EQ(traces.count("DLL_OBJ_MGR : The object for ID [" + std::to_string(id) + "] is destroyed."), 1);
    // A destroyed id answers like one that was not issued: 3 from Remove and Init, nullptr from
    // Get.
    EXPECT_EQ(Exports::Remove(manager, id), 3);
    EXPECT_EQ(Exports::Init(manager, id, 4, 115200, &config), 3);
    EXPECT_EQ(Exports::Get(manager, id, &kRecord), nullptr);
}

TEST(ObjectManager, IdsAreUniqueAndCreateStopsWhenAllAreTaken)
{
    TraceRecorder traces;
    Manager manager;
    // A set drops duplicates, so 32768 entries running from 0 to kMaxObjectId mean that each id
    // was given out exactly once.
    std::set<int> ids;
    for (int i = 0; i <= dll::kMaxObjectId; ++i) {
        int id = -1;
        ASSERT_EQ(Exports::Create(manager, &id), 0) << "object " << i;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 32768u);
    EXPECT_EQ(*ids.begin(), 0);
    EXPECT_EQ(*ids.rbegin(), dll::kMaxObjectId);

    int id = -1;
    EXPECT_EQ(Exports::Create(manager, &id), 2);
    // The failed Create overwrites the -1 with 0. Since 0 is also a valid id, the return code has
    // to tell success from failure.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Exports::Remove(manager, 123), 0);
    EXPECT_EQ(Exports::Create(manager, &id), 0);
    // 123 is the one free id, so the next Create has to find it.
    EXPECT_EQ(id, 123);
}

TEST(ObjectManager, UnloadingRemovesWhatTheHostLeft)
{
    TraceRecorder traces;
    // deinits is not reset between tests, so the check uses the difference.
    const int before = FakeObject::deinits;
    {
        // The inner scope destroys the manager without a Remove. Both objects must still get their
        // Deinit and be deleted, though id holds just the second one.
        Manager manager;
        int id = 0;
        ASSERT_EQ(Exports::Create(manager, &id), 0);
        ASSERT_EQ(Exports::Create(manager, &id), 0);
        EXPECT_EQ(FakeObject::live, 2);
    }
    EXPECT_EQ(FakeObject::live, 0);
    EXPECT_EQ(FakeObject::deinits - before, 2);
}

TEST(ObjectManager, GettersAnswerDuringRemoveAndASecondRemoveGetsNoSuchId)
{
    TraceRecorder traces;
    Manager manager;
    int id = 0;
    ASSERT_EQ(Exports::Create(manager, &id), 0);
    {
        std::lock_guard lock(FakeObject::gate);
        FakeObject::holdDeinit = true;
    }
    const int before = FakeObject::deinits;
    std::thread remover([&] { EXPECT_EQ(Exports::Remove(manager, id), 0); });
    // Waits until Remove is inside Deinit; without this the calls below could run before the
    // removal has begun.
    while (FakeObject::deinits == before)
        std::this_thread::yield();

    // While Deinit is held the id is half gone: Get still answers, but a second Remove or an Init
    // gets 3.
    EXPECT_EQ(Exports::Get(manager, id, &kRecord), &kRecord);
    EXPECT_EQ(Exports::Remove(manager, id), 3);
    DeviceConfig config;
    EXPECT_EQ(Exports::Init(manager, id, 4, 115200, &config), 3);
    {
        std::lock_guard lock(FakeObject::gate);
        FakeObject::holdDeinit = false;
    }
    FakeObject::opened.notify_all();
    // Remove finishes after Deinit returns, so the final state is checked after the join.
    remover.join();
    EXPECT_EQ(Exports::Get(manager, id, &kRecord), nullptr);
    EXPECT_EQ(manager.Count(), 0u);
}

TEST(ObjectManager, DestroyingAnUnknownIdIsTraced)
{
    TraceRecorder traces;
    Manager manager;
    EXPECT_FALSE(manager.DestroyObject(77));
    EXPECT_EQ(traces.count("DLL_OBJ_MGR : Could not find the object for ID [77]."), 1);
}

TEST(StrConv, ConvertsCodePage949)
{
    struct Case {
        const char* text;
        // Two bytes of a Hangul pair become one UTF-16 unit. A byte that cannot be converted
        // becomes U+FFFD, and the text before it is kept.
        std::u16string expected;
    } cases[] = {
        { "", u"" }, { "VELKA7", u"VELKA7" }, { "\xB0\xA1\xB3\xAA", u"\uAC00\uB098" }, // two Hangul syllables
        { "A\x80", u"A\uFFFD" }, // a bad lead byte
        { "\xB0", u"\uFFFD" }, // a lead byte cut off by the end
    };
    for (const auto& c : cases) {
        CStrConvA2W converted(c.text);
        EXPECT_EQ(std::u16string(converted.GetString()), c.expected) << c.text;
    }
}

TEST(StrConv, NullTextIsACheckAndGivesTheEmptyText)
{
    TraceRecorder traces;
    // The recorder must already exist here, because the failed check is traced during
    // construction.
    CStrConvA2W converted(nullptr);
    EXPECT_EQ(std::u16string(converted.GetString()), u"");
    EXPECT_EQ(traces.count("DEBUGCHK failed"), 1);
}

}
