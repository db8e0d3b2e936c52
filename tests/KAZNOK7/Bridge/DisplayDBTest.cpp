// Dispatch, the module decoders, the listener's records and which host entry
// each change calls; the receive loop's unframing.
#include "KAZNOK7/Main/K7Main.h"
#include "KAZNOK7/Main/K7Profile.h"
#include "platform/Text.h"
#include "tests/KAZNOK7/Bridge/BridgeTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

using velka::test::Bytes;
using velka::test::FrameMessage;
using velka::test::TraceRecorder;

// Counts the entries called, by name, and keeps the last context.
struct EntryLog {
    // An entry that was never called has no key here until Calls() looks it up.
    std::map<std::string, int> calls;
    void* context { nullptr };
    // These start at -1, so values passed by a real call can be told from no call.
    int keyType { -1 };
    int keyFlag { -1 };
    // Chosen apart from Count's 5 and from the 1 returned without a table, so a test can tell
    // whose answer came back.
    int keyEventAnswer { 77 };
};
// The table holds plain function pointers that cannot capture, so they reach the current test's
// log through this pointer. Bench sets and clears it.
EntryLog* g_log = nullptr;

// Shared body of the table entries. It dereferences g_log, so an entry may run only while a Bench
// exists. The 5 is a marker for checking that an entry's result is passed on.
int Count(const char* name, void* context)
{
    ++g_log->calls[name];
    g_log->context = context;
    return 5;
}

K7CallbackTable FullTable()
{
    K7CallbackTable t {};
    t.OnModuleVersion = [](void* c, const ModuleVersionInfo*) { return Count("OnModuleVersion", c); };
    t.OnModuleIdInfo = [](void* c, const ModuleIdInfo*) { return Count("OnModuleIdInfo", c); };
    t.OnModuleStatusInfo = [](void* c, const ModuleStatusInfo*) { return Count("OnModuleStatusInfo", c); };
    t.OnKeyRecord = [](void* c, const KeyRecordInfo*) { return Count("OnKeyRecord", c); };
    // Unlike the other entries it drops Count's 5 and returns the answer held in the log.
    t.OnKeyEvent = [](void* c, int type, int flag) {
        g_log->keyType = type;
        g_log->keyFlag = flag;
        Count("OnKeyEvent", c);
        return g_log->keyEventAnswer;
    };
    t.OnAHUModeInfo = [](void* c, const AHUModeInfo*) { return Count("OnAHUModeInfo", c); };
    t.OnAHUStatusInfo = [](void* c, const AHUStatusInfo*) { return Count("OnAHUStatusInfo", c); };
    t.OnPictureClear = [](void* c) { return Count("OnPictureClear", c); };
    t.OnAHUShowRequest = [](void* c) { return Count("OnAHUShowRequest", c); };
    return t;
}

// A fresh log and main object around the library object that Get() shares. Records in the library
// survive from one Bench to the next, so tests send their own messages before reading them. Use
// one Bench at a time, since a second would take over g_log and clear it when destroyed.
template <class Profile>
struct Bench {
    EntryLog log;
    K7Library<Profile>& library { K7Library<Profile>::Get() };
    CK7Main<Profile> main;
    // Its value is not used; the address serves as the host context, which the status test checks
    // on return.
    int context { 0 };

    Bench() { g_log = &log; }
    ~Bench() { g_log = nullptr; }
    void Message(WORD id, const Bytes& data)
    {
        main.DisplayDB.OnMessage(id, data.data(), static_cast<int>(data.size()));
    }
    // operator[] adds a zero entry for a name not yet called, so the map is no longer empty after
    // this.
    int Calls(const char* name) { return log.calls[name]; }
};

// The listener is wired by Init; these tests drive the database directly.
template <class Profile>
void Wire(Bench<Profile>& bench, const K7CallbackTable* table)
{
    // Joins database to main object and main object to host. A null table is allowed and leaves
    // the host unregistered. The context is always this bench's own member.
    bench.main.DisplayDB.SetListener(&bench.main);
    bench.main.RegisterCallbacks(table, &bench.context);
}

TEST(ModuleDecoders, StatusLevels)
{
    // The level is scaled from 0..1000 to 0..254 and cut to a whole number: 500 * 254 / 1000 =
    // 127, and 10 gives 2.54, so 2. Larger input stops at 254, and with the light off the level is
    // 0 whatever was sent.
    struct Case {
        BYTE on;
        WORD level;
        int expectedOn;
        int expectedLevel;
    } cases[] = {
        { 1, 0xFFFF, 1, 254 },
        { 1, 1000, 1, 254 },
        { 1, 500, 1, 127 },
        { 1, 10, 1, 2 },
        { 1, 0, 1, 0 },
        { 0, 1000, 0, 0 },
        { 0, 0xFFFF, 0, 0 },
    };
    Bench<K7Profile2013> bench;
    const K7CallbackTable table = FullTable();
    Wire(bench, &table);
    for (const auto& c : cases) {
        // The level goes low byte first, so 500 is sent as F4 01. The leading 124 is the voltage
        // in tenths and the 3 comes back as StatusByte2.
        bench.Message(
            0x2001, { 124, 0, 3, 0, c.on, 0, static_cast<BYTE>(c.level & 0xFF), static_cast<BYTE>(c.level >> 8) });
        const ModuleStatusInfo& status = bench.library.moduleStatus;
        // Unary plus hands the macro a value instead of a reference to the record's field.
        EXPECT_EQ(+status.IlluminationOn, c.expectedOn) << c.level;
        EXPECT_EQ(+status.IlluminationLevel, c.expectedLevel) << c.level;
        EXPECT_DOUBLE_EQ(+status.Voltage, 12.4);
        EXPECT_EQ(bench.library.module.StatusByte2, 3);
    }
    // One call per message, even where two in a row decode alike: levels 0xFFFF and 1000 both give
    // 254.
    EXPECT_EQ(bench.Calls("OnModuleStatusInfo"), static_cast<int>(std::size(cases)));
    EXPECT_EQ(bench.log.context, &bench.context);
}

TEST(ModuleDecoders, VersionNameAndIdentityOverwriteEachOther)
{
    Bench<K7Profile2013> bench;
    const K7CallbackTable table = FullTable();
    Wire(bench, &table);
    auto& module = bench.library.module;
    auto& version = bench.library.moduleVersion;

    // Byte 0 is the version in tenths, so 7 reads "0.7"; byte 1 is the maker and the name starts
    // at byte 2. X and Y lie past the six name bytes and must not appear.
    bench.Message(0x2000, { 7, 9, 'V', 'E', 'L', 'K', 'A', '7', 'X', 'Y' });
    EXPECT_EQ(platform::ReadText(&module.VersionText), u"0.7");
    EXPECT_EQ(platform::ReadText(&module.ModuleName), u"VELKA7"); // six bytes, no more
    EXPECT_EQ(module.MakerIndex, 9);
    EXPECT_EQ(platform::ReadText(&version.ModuleVersionText), u"0.7");
    EXPECT_EQ(platform::ReadText(&version.ModuleName), u"VELKA7");
    EXPECT_EQ(+version.ModuleInfoByte, 9);

    // A zero byte ends the name early, so the bytes after it are left out.
    bench.Message(0x2000, { 25, 4, 'A', 'B', 0, 'C', 'D', 'E' });
    EXPECT_EQ(platform::ReadText(&module.ModuleName), u"AB");
    EXPECT_EQ(platform::ReadText(&module.VersionText), u"2.5");

    // B0 A1 is one valid pair, while the lone 80 becomes a single replacement character and
    // decoding goes on with the next byte.
    bench.Message(0x2000, { 10, 4, 0xB0, 0xA1, 0x80, 'O', 'K', '!' }); // a bad CP949 name
    EXPECT_EQ(platform::ReadText(&module.ModuleName), u"\uAC00\uFFFDOK!");
    // Control bytes pass through unchanged, and the refused pair A2 E8 yields one replacement
    // character, not two.
    bench.Message(0x2000, { 25, 4, 0xB0, 0xA1, 0x15, 0x14, 0xA2, 0xE8 }); // ends in a refused pair
    EXPECT_EQ(platform::ReadText(&module.ModuleName), u"\uAC00\x15\x14\uFFFD");

    // An identity message writes the same module version and maker as a version message, so the
    // later of the two wins. Here the version is the last byte, 25, and the maker changes from 4
    // to 3.
    bench.Message(0x2009, { 3, 1, 17, 0, 'A', 61, 0, 25 });
    EXPECT_EQ(platform::ReadText(&module.VersionText), u"2.5");
    EXPECT_EQ(module.MakerIndex, 3);
    const ModuleIdInfo& id = bench.library.moduleId;
    EXPECT_EQ(+id.MakerIndex, 3);
    EXPECT_EQ(+id.ProductNumber, 1);
    EXPECT_EQ(+id.ModuleTypeIndex, 17);
    EXPECT_EQ(+id.Variant, 'A');
    EXPECT_EQ(+id.VehicleIndex, 61);
    EXPECT_EQ(platform::ReadText(&id.VersionText), u"2.5");
    EXPECT_EQ(platform::ReadText(&id.SubVersionText), u"");

    // The overwriting works in the other direction too: "2.5" goes back to "0.7" and the maker to
    // 4.
    bench.Message(0x2000, { 7, 4, 'V', 'E', 'L', 'K', 'A', '7' });
    EXPECT_EQ(platform::ReadText(&module.VersionText), u"0.7");
    EXPECT_EQ(module.MakerIndex, 4);
    // A version of 0 still produces text, "0.0", and replaces the earlier one.
    bench.Message(0x2009, { 5, 1, 17, 0, 'A', 61, 0, 0 });
    EXPECT_EQ(platform::ReadText(&module.VersionText), u"0.0");
    EXPECT_EQ(module.MakerIndex, 5);
}

// Sends a baseline identity and then the one under test, and tells from the call count whether the
// second was taken. The vehicle must fit in one byte, because the high byte is sent as 0.
template <class Profile>
bool IdentityAccepted(WORD vehicle)
{
    Bench<Profile> bench;
    const K7CallbackTable table = FullTable();
    Wire(bench, &table);
    // Needed because the library's records outlast a Bench: it puts vehicle 1 and variant A in
    // place, so that a dropped second message can be recognised.
    bench.Message(0x2009, { 4, 1, 17, 0, 'A', 1, 0, 25 });
    bench.Message(0x2009, { 4, 2, 17, 0, 'B', static_cast<BYTE>(vehicle), 0, 30 });
    // Two calls mean both messages passed; a refused vehicle leaves the count at 1.
    const bool accepted = bench.Calls("OnModuleIdInfo") == 2;
    // A dropped record leaves the previous identity in place.
    EXPECT_EQ(bench.library.module.VehicleIndex, accepted ? vehicle : 1);
    EXPECT_EQ(bench.library.module.Variant, accepted ? 'B' : 'A');
    return accepted;
}

TEST(ModuleDecoders, VehiclesOnlyTheK7TableHolds)
{
    // These four belong to one profile alone. The checks below add 57, which the other profile
    // accepts, and 62, just past the range.
    for (WORD vehicle : { 58, 59, 60, 61 }) {
        EXPECT_TRUE(IdentityAccepted<K7Profile2013>(vehicle)) << vehicle;
        EXPECT_FALSE(IdentityAccepted<HGGRDProfile2013>(vehicle)) << vehicle;
    }
    EXPECT_TRUE(IdentityAccepted<HGGRDProfile2013>(57));
    EXPECT_FALSE(IdentityAccepted<K7Profile2013>(62));
}

TEST(ModuleDecoders, ShortMessagesAreIgnoredWithATrace)
{
    // needed is the shortest length the decoder accepts: one byte less is dropped and exactly that
    // many is taken.
    struct Case {
        WORD id;
        int needed;
        const char* entry;
    } cases[] = {
        { 0x2000, 8, "OnModuleVersion" },
        { 0x2001, 8, "OnModuleStatusInfo" },
        { 0x2003, 5, "OnKeyRecord" },
        { 0x2009, 8, "OnModuleIdInfo" },
    };
    Bench<K7Profile2013> bench;
    const K7CallbackTable table = FullTable();
    Wire(bench, &table);
    // Shaped as an identity with vehicle 61, which this profile accepts, so the same bytes can
    // serve all four decoders.
    const BYTE data[8] = { 4, 1, 17, 0, 'A', 61, 0, 25 };
    for (const auto& c : cases) {
        TraceRecorder traces;
        // A copy of exactly the bytes given, so a read past them is caught by ASan.
        std::vector<BYTE> shorter(data, data + c.needed - 1);
        bench.main.DisplayDB.OnMessage(c.id, shorter.data(), static_cast<int>(shorter.size()));
        // A null pointer with length 0 must be turned away by the length test before anything is
        // read.
        bench.main.DisplayDB.OnMessage(c.id, nullptr, 0);
        EXPECT_EQ(bench.Calls(c.entry), 0) << c.entry;
        // Two messages were dropped but one trace is expected.
        EXPECT_EQ(traces.count("is ignored"), 1) << c.entry; // the first of each id only
        std::vector<BYTE> exact(data, data + c.needed);
        bench.main.DisplayDB.OnMessage(c.id, exact.data(), static_cast<int>(exact.size()));
        EXPECT_EQ(bench.Calls(c.entry), 1) << c.entry;
    }
}

TEST(ModuleDecoders, KeyRecord)
{
    Bench<K7Profile2013> bench;
    const K7CallbackTable table = FullTable();
    Wire(bench, &table);
    // Five different values, so two swapped fields would show.
    bench.Message(0x2003, { 1, 0x21, 3, 4, 0x99 });
    const KeyRecordInfo& key = bench.library.keyRecord;
    EXPECT_EQ(+key.KeyType, 1);
    EXPECT_EQ(+key.KeyCode, 0x21);
    EXPECT_EQ(+key.KeyKind, 3);
    EXPECT_EQ(+key.KeyValue, 4);
    EXPECT_EQ(+key.KeyExtra, 0x99);
    EXPECT_EQ(bench.Calls("OnKeyRecord"), 1);
}

TEST(Dispatch, Can009OnlyInTheGrandeurLibrary)
{
    // RouteOf answers an unknown id with a route whose decoder is null; 0x3009 has a decoder in
    // one profile only.
    EXPECT_EQ(CK7DisplayDB<K7Profile2013>::RouteOf(0x3009).decoder, nullptr);
    EXPECT_NE(CK7DisplayDB<HGGRDProfile2013>::RouteOf(0x3009).decoder, nullptr);
    for (WORD id : { 0x2000, 0x2001, 0x2003, 0x2009, 0x2016, 0x2017, 0x3006, 0x3480, 0x363D }) {
        EXPECT_NE(CK7DisplayDB<K7Profile2013>::RouteOf(id).decoder, nullptr) << id;
        EXPECT_NE(CK7DisplayDB<HGGRDProfile2013>::RouteOf(id).decoder, nullptr) << id;
    }
    // Several of these sit right beside a routed id, such as 0x3007 after 0x3006 and 0x363E after
    // 0x363D, so a loose match would be caught.
    for (WORD id : { 0x0000, 0x1009, 0x2002, 0x3007, 0x363E, 0xFFFF })
        EXPECT_EQ(CK7DisplayDB<K7Profile2013>::RouteOf(id).decoder, nullptr) << id;
}

// Which entry each operation tests and calls.
TEST(Listener, EachOperationTestsTheEntryItCalls)
{
    // The flags say which of three entries are left in the table. Clearing an entry other than the
    // one expected shows that each operation tests its own: an identity must still arrive when the
    // version entry is null.
    struct Case {
        const char* what;
        bool versionSet;
        bool statusSet;
        bool idSet;
        WORD message;
        const char* expected; // null: no entry
    } cases[] = {
        { "version without its entry", false, true, true, 0x2000, nullptr },
        { "version with its entry", true, false, false, 0x2000, "OnModuleVersion" },
        { "identity without the version entry", false, false, true, 0x2009, "OnModuleIdInfo" },
        { "identity without its entry", true, true, false, 0x2009, nullptr },
        { "status with its entry", false, true, false, 0x2001, "OnModuleStatusInfo" },
    };
    // One message of full length per id, so a missing call can only come from the missing entry.
    const std::map<WORD, Bytes> data {
        { 0x2000, { 7, 4, 'V', 'E', 'L', 'K', 'A', '7' } },
        { 0x2001, { 124, 0, 3, 0, 1, 0, 0xF4, 0x01 } },
        { 0x2009, { 4, 1, 17, 0, 'A', 61, 0, 25 } },
    };
    for (const auto& c : cases) {
        Bench<K7Profile2013> bench;
        K7CallbackTable table = FullTable();
        if (!c.versionSet)
            table.OnModuleVersion = nullptr;
        if (!c.statusSet)
            table.OnModuleStatusInfo = nullptr;
        if (!c.idSet)
            table.OnModuleIdInfo = nullptr;
        Wire(bench, &table);
        bench.Message(c.message, data.at(c.message));
        // Sums over all entries, so a call to a wrong entry fails the case even if the right one
        // was called too.
        int total = 0;
        for (const auto& [name, count] : bench.log.calls)
            total += count;
        EXPECT_EQ(total, c.expected ? 1 : 0) << c.what;
        if (c.expected) {
            EXPECT_EQ(bench.Calls(c.expected), 1) << c.what;
        }
    }
}

TEST(Listener, NullTableCallsNothingButTheRecordsChange)
{
    Bench<K7Profile2013> bench;
    Wire<K7Profile2013>(bench, nullptr);
    bench.Message(0x2003, { 2, 0x42, 0, 0, 0 });
    // Reads the map directly, because Calls() would insert a zero entry and make it non-empty.
    EXPECT_TRUE(bench.log.calls.empty());
    EXPECT_EQ(bench.main.GetAudioNormalInfo(), &bench.library.audioNormal);
    EXPECT_EQ(+bench.library.keyRecord.KeyCode, 0x42);
    // Without a table the key event is answered with 1 instead of a host's value.
    EXPECT_EQ(bench.main.OnKeyEventReceived(1, 2), 1);
}

TEST(Listener, KeyEventPassesTheEntrysAnswer)
{
    Bench<K7Profile2013> bench;
    const K7CallbackTable table = FullTable();
    Wire(bench, &table);
    EXPECT_EQ(bench.main.OnKeyEventReceived(1, 2), 77);
    EXPECT_EQ(bench.log.keyType, 1);
    EXPECT_EQ(bench.log.keyFlag, 2);
    // The 5 is Count's return value, so this entry's result is handed back as well.
    EXPECT_EQ(bench.main.OnModuleIdReceived(&bench.library.module), 5);
}

TEST(Listener, ClimateRecords)
{
    Bench<K7Profile2013> bench;
    const K7CallbackTable table = FullTable();
    Wire(bench, &table);
    ClimateInfo climate;
    struct ModeCase {
        // Modes 1 to 4 become 0 to 3, so 3 gives 2, while 0 and 9 fall outside and give 0. The
        // flag is inverted around 1: an input of 1 gives 0, and 0 or 2 gives 1.
        int mode, flag, expectedMode, expectedFlag;
    } modes[] = { { 0, 1, 0, 0 }, { 1, 1, 0, 0 }, { 2, 0, 1, 1 }, { 3, 2, 2, 1 }, { 4, 1, 3, 0 }, { 9, 0, 0, 1 } };
    for (const auto& c : modes) {
        climate.DisplayMode = c.mode;
        climate.DisplayModeFlag = c.flag;
        bench.main.OnAHUModeChanged(&climate);
        EXPECT_EQ(+bench.library.ahuMode.AHUDisplayMode, c.expectedMode) << c.mode;
        EXPECT_EQ(+bench.library.ahuMode.AHUDisplayModeFlag, c.expectedFlag) << c.flag;
    }
    // Only the low four bits decide: 0x0D and 0x1D both mean on, since 0x1D & 0x0F is 0x0D, while
    // 0x0C means off.
    for (int ac : { 0x0C, 0x0D, 0x1D }) {
        climate.StatusBits[1] = ac;
        bench.main.OnAHUStatusChanged(&climate);
        EXPECT_EQ(+bench.library.ahuStatus.ACOn, (ac & 0x0F) == 0x0D ? 1 : 0) << ac;
    }
    EXPECT_EQ(+bench.library.ahuStatus.AirIntake, 1);
    bench.main.OnPictureCleared();
    bench.main.OnAHUShowRequested();
    EXPECT_EQ(bench.Calls("OnPictureClear"), 1);
    EXPECT_EQ(bench.Calls("OnAHUShowRequest"), 1);
}

// The receive loop: unframing and delivery, without a port.
struct Receiver : IK7MessageReceiver {
    struct Message {
        WORD id;
        Bytes data;
    };
    std::vector<Message> messages;
    int OnMessage(WORD id, const BYTE* data, int length) override
    {
        // The bytes are copied so they can be compared after PutReceived has returned. An id
        // without data gives an empty vector.
        messages.push_back({ id, Bytes(data, data + length) });
        return 1;
    }
};

// Puts several frames end to end, so that one PutReceived call delivers them as a single read.
Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(Receive, FramesPerReadSplitsAndShortFrames)
{
    TraceRecorder traces;
    CStoppableLock delivery;
    CK7Serial link(kProfileK72013, delivery);
    Receiver receiver;
    link.SetReceiver(&receiver);

    const Bytes first = FrameMessage(0x2003, { 1, 2, 3, 4, 5 });
    // 7E is the byte that delimits frames and 7D the escape byte, so both must be escaped on the
    // way out and restored on arrival. The size of 8 and the leading 7E checked below prove it.
    const Bytes second = FrameMessage(0x2001, { 0x7E, 0x7D, 0, 0, 0, 0, 0, 0 });
    const Bytes idOnly = FrameMessage(0x2016, {});
    // A correctly encoded frame that is too short to hold the two-byte id, so nothing may be
    // delivered for it.
    const Bytes oneByte = velka::test::Encoded({ 0x20 });
    Bytes badCheck = first;
    // One flipped bit makes the content disagree with the frame's check value.
    badCheck[2] ^= 0x01;

    const Bytes both = Join({ first, second });
    link.PutReceived(both.data(), static_cast<int>(both.size()));
    ASSERT_EQ(receiver.messages.size(), 2u);
    EXPECT_EQ(receiver.messages[0].id, 0x2003);
    EXPECT_EQ(receiver.messages[0].data, (Bytes { 1, 2, 3, 4, 5 }));
    EXPECT_EQ(receiver.messages[1].id, 0x2001);
    EXPECT_EQ(receiver.messages[1].data.size(), 8u);
    EXPECT_EQ(receiver.messages[1].data[0], 0x7E);

    receiver.messages.clear();
    // Half a frame must deliver nothing and be kept until the next read completes it.
    const std::size_t cut = second.size() / 2;
    link.PutReceived(second.data(), static_cast<int>(cut));
    EXPECT_TRUE(receiver.messages.empty());
    link.PutReceived(second.data() + cut, static_cast<int>(second.size() - cut));
    ASSERT_EQ(receiver.messages.size(), 1u);
    EXPECT_EQ(receiver.messages[0].id, 0x2001);

    receiver.messages.clear();
    // Four frames go in and two come out. The good frame is last, to show that the short and the
    // damaged one do not disturb what follows.
    const Bytes rest = Join({ idOnly, oneByte, badCheck, first });
    link.PutReceived(rest.data(), static_cast<int>(rest.size()));
    ASSERT_EQ(receiver.messages.size(), 2u);
    EXPECT_EQ(receiver.messages[0].id, 0x2016);
    EXPECT_TRUE(receiver.messages[0].data.empty());
    EXPECT_EQ(receiver.messages[1].id, 0x2003);

    // An overflowing frame is dropped; the next one comes through.
    receiver.messages.clear();
    // Ten bytes more than the buffer holds, with no delimiter among them.
    const Bytes flood(CAsync::kCapacity + 10, 0x55);
    link.PutReceived(flood.data(), static_cast<int>(flood.size()));
    // The leading 7E ends the overflowed run, so the good frame is not taken as part of it.
    const Bytes after = Join({ Bytes { 0x7E }, first });
    link.PutReceived(after.data(), static_cast<int>(after.size()));
    ASSERT_EQ(receiver.messages.size(), 1u);
    EXPECT_EQ(receiver.messages[0].id, 0x2003);
}

}
