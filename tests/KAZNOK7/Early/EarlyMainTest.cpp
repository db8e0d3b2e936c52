// The earlier libraries' main objects: the fills of each library's records
// through its link's receive path, the host's table and its entries, Init's
// refusals, and the table swapped while two objects decode.
#include "KAZNOK7/Main/Early/EarlyMain.h"
#include "VELKA_K7EARLY_PROFILES.h"
#include "tests/KAZNOK7/Early/EarlyFrame.h"
#include "tests/support/WireFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using early::CEarlyMain;
using early::HGGRDProfile;
using early::K7Profile;
using early::YFSProfile;
using velka::test::Bytes;
using velka::test::EarlyFrame;
using velka::test::FrameMessage;

// Drives a main object from wire bytes to the host's entries and checks what comes out. Send
// frames a payload and feeds it to the link, which passes it to DisplayDB; that fills the records
// and reports to main, its listener, which calls the entries the host registered. The checks
// follow Send directly, so delivery has to be finished when PutReceived returns. Fills are read
// from the shared library object, except the YFS identity, which each main object keeps. The last
// test goes round the link and calls DisplayDB from two threads, so it takes the delivery lock
// itself.
template <class Profile>
struct Object {
    Object()
    {
        // Both connections must exist before the first Send: without the receiver no message
        // reaches DisplayDB, and without the listener a fill is not reported to main, so no entry
        // is called.
        main->SerialLink.SetReceiver(&main->DisplayDB);
        main->DisplayDB.SetListener(main.get());
    }
    void Send(WORD id, const Bytes& data)
    {
        const Bytes frame = FrameMessage(id, data);
        main->SerialLink.PutReceived(frame.data(), static_cast<int>(frame.size()));
    }
    // Declared before main so that Get() has run by the time the main object is built; members are
    // initialised in this order.
    early::EarlyLibrary<Profile>& library { early::EarlyLibrary<Profile>::Get() };
    std::unique_ptr<CEarlyMain<Profile>> main { std::make_unique<CEarlyMain<Profile>>() };
};

// A message, then what its fill must show.
struct FillCase {
    const char* what;
    WORD id;
    Bytes data;
    std::function<void()> check;
};

// Runs the cases in order on one object, so a record still holds what earlier cases left in it; a
// case expecting 0 is stronger after one that set the field. The trace names the case, since a
// failure inside check gives just the line of the lambda.
template <class Profile, std::size_t N>
void RunFills(Object<Profile>& object, const FillCase (&cases)[N])
{
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.what);
        object.Send(c.id, c.data);
        c.check();
    }
}

TEST(EarlyMain, HGGRDFills)
{
    Object<HGGRDProfile> hg;
    auto& lib = hg.library;
    hg.Send(0x310A, EarlyFrame({ { 0, 0x70 }, { 1, 0x10 }, { 6, 0x23 }, { 7, 0x09 } }));
    // The unary plus hands EXPECT_EQ a copy: the macro takes its arguments by reference, which
    // must not be bound to a field of a packed record. The source is one less than the high
    // nibble, so 0x70 gives 7 - 1 = 6.
    EXPECT_EQ(+lib.audioNormal.SourceValue, 6);
    EXPECT_EQ(+lib.audioNormal.Source10, 1);
    EXPECT_EQ(+lib.audioNormal.PopupModeA, 2);
    EXPECT_EQ(+lib.audioNormal.PopupModeB, 2);
    EXPECT_EQ(+lib.audioNormal.PopupModeC, 0);
    hg.Send(0x316A, EarlyFrame({ { 1, 0x10 } }));
    // Counted from 0 as well: 0x10 gives mode 0, and 0x40 below gives 4 - 1 = 3.
    EXPECT_EQ(+lib.ahuMode.AHUDisplayMode, 0);
    hg.Send(0x316A, EarlyFrame({ { 1, 0x40 } }));
    EXPECT_EQ(+lib.ahuMode.AHUDisplayMode, 3);
    hg.Send(0x3114, EarlyFrame({ { 0, 0x04 }, { 1, 0x02 }, { 7, 1 } }));
    EXPECT_EQ(+lib.radio.Band, 1) << "band 4 is AM";
    EXPECT_EQ(platform::ReadText(&lib.radio.FrequencyText), u"540");
    // A display text: line count 2, attributes 1..3 kept.
    hg.Send(0x3480, { 0x10, 12, 0xB1, 0x80, 0x02, 2, 'h', 'i' });
    // Completes the record begun above: 0x10, 12 announces 12 bytes, six of them follow there and
    // the other six come after 0x21 here, so the last 0 is past the end. Both sends are needed, in
    // this order, before there is a text to parse.
    hg.Send(0x3480, { 0x21, 0x43, 3, 'y', 'o', 'u', 0, 0 });
    EXPECT_EQ(+lib.strings.LineCount, 2);
    EXPECT_EQ(+lib.strings.Lines[1].Attribute, 2);
    EXPECT_EQ(platform::ReadText(&lib.strings.Lines[1].Text), u"hi");
    EXPECT_EQ(+lib.strings.Lines[0].Attribute, 3);
    EXPECT_EQ(platform::ReadText(&lib.strings.Lines[0].Text), u"you");
    EXPECT_EQ(+lib.strings.NameCount, 0);
}

TEST(EarlyMain, K7Fills)
{
    Object<K7Profile> k7;
    auto& lib = k7.library;
    const FillCase cases[] = {
        { "iPod byte 5 0x08", 0x3103, EarlyFrame({ { 5, 0x08 }, { 4, 0x0E } }),
            [&] {
                // The flag needs 0x08 without 0x10: 0x08 gives 1 here, while 0x18 in the next case
                // gives 0.
                EXPECT_EQ(+lib.ipodPlay.PlayFlag, 1);
                EXPECT_EQ(+lib.ipodPlay.PlayMode, 9);
            } },
        { "iPod byte 5 0x18", 0x3103, EarlyFrame({ { 5, 0x18 }, { 4, 0x02 } }),
            [&] {
                EXPECT_EQ(+lib.ipodPlay.PlayFlag, 0);
                EXPECT_EQ(+lib.ipodPlay.PlayMode, 1);
            } },
        { "USB mode 1 is 2", 0x3104, EarlyFrame({ { 4, 0x01 }, { 5, 1 } }),
            [&] {
                // USB modes have a mapping of their own: 1 becomes 2 here, whereas the iPod case
                // above turns 2 into 1. The two must not share a table.
                EXPECT_EQ(+lib.usbPlay.PlayMode, 2);
                EXPECT_EQ(+lib.usbPlay.PlayFlag, 1);
            } },
        { "radio 0x21", 0x3107, EarlyFrame({ { 0, 0x21 } }),
            [&] {
                // One byte carries both values: the low nibble 1 is the band and the high nibble 2
                // the preset.
                EXPECT_EQ(+lib.radio.Band, 1);
                EXPECT_EQ(+lib.radio.Preset, 2);
            } },
        { "radio 0x74", 0x3107, EarlyFrame({ { 0, 0x74 } }),
            [&] {
                // Neither nibble of 0x74 is taken over: 7 is no preset and 4 no band here, so both
                // become 0. The case before left 2 and 1, which shows that the fill overwrites old
                // values.
                EXPECT_EQ(+lib.radio.Band, 0);
                EXPECT_EQ(+lib.radio.Preset, 0);
            } },
        { "Bluetooth nibbles", 0x3006, EarlyFrame({ { 0, 0x70 }, { 7, 0x30 }, { 5, 0x02 } }),
            [&] {
                EXPECT_EQ(+lib.audioNormal.SourceValue, 6);
                // The two halves come from different bytes, 0x30 in byte 7 and 0x02 in byte 5. The
                // next case sends 0x60 in byte 7, and this 3 must fall back to 0.
                EXPECT_EQ(+lib.audioNormal.BluetoothHigh, 3);
                EXPECT_EQ(+lib.audioNormal.BluetoothLow, 2);
            } },
        { "high nibble 6 is none", 0x3006, EarlyFrame({ { 7, 0x60 } }),
            [&] { EXPECT_EQ(+lib.audioNormal.BluetoothHigh, 0); } },
        { "clock flag", 0x3029, EarlyFrame({ { 0, 0x80 } }), [&] { EXPECT_EQ(+lib.clockSetting.ClockFlag, 1); } },
        { "status, fifth is 0x0D", 0x3132, EarlyFrame({ { 0, 0x03 }, { 1, 0x04 }, { 2, 0x0D }, { 3, 0x1D }, { 7, 5 } }),
            [&] {
                EXPECT_EQ(+lib.ahuStatus.Status, 3);
                EXPECT_EQ(+lib.ahuStatus.Intake, 2);
                EXPECT_EQ(+lib.ahuStatus.Flag2, 1);
                EXPECT_EQ(+lib.ahuStatus.Flag3, 1);
                EXPECT_EQ(+lib.ahuStatus.Flag4, 1);
                EXPECT_EQ(+lib.ahuStatus.FanSpeed, 4);
            } },
        { "outside 0xFF", 0x3531, EarlyFrame({ { 0, 0xFF }, { 2, 100 } }),
            [&] {
                // 0xFF in byte 0 does not make the reading invalid: with 100 in byte 2 the record
                // must show 58 and be marked valid.
                EXPECT_EQ(+lib.ahuExternalTemp.OutsideTemperature, 58);
                EXPECT_EQ(+lib.ahuExternalTemp.OutsideTemperatureValid, 1);
            } },
        { "version", 0x2000, { 21, 9, 'K', '7', 0, 0, 0, 0 },
            [&] {
                // The version byte is split into tens and units, 21 giving "2.1", and the name
                // ends at the first zero byte.
                EXPECT_EQ(platform::ReadText(&lib.moduleVersion.ModuleVersionText), u"2.1");
                EXPECT_EQ(platform::ReadText(&lib.moduleVersion.ModuleName), u"K7");
                EXPECT_EQ(+lib.moduleVersion.ModuleInfoValue, 9);
            } },
    };
    RunFills(k7, cases);
}

TEST(EarlyMain, YFSFills)
{
    Object<YFSProfile> yfs;
    auto& lib = yfs.library;
    // Has to stand before the first 0x2001 below, which overwrites the level.
    EXPECT_EQ(+lib.moduleStatus.IlluminationLevel, 0) << "dark until the first status";
    const FillCase cases[] = {
        { "level 1000", 0x2001, { 120, 0, 0, 0, 0, 1, 0xE8, 0x03 },
            [&] {
                // The level is sent low byte first: 0xE8, 0x03 is 0x03E8, or 1000, and gives 254.
                // The next case sends 65535 and must stop at 254 too. The voltage comes in tenths,
                // so 120 is 12.0.
                EXPECT_EQ(+lib.moduleStatus.IlluminationLevel, 254);
                EXPECT_EQ(+lib.moduleStatus.Voltage, 12.0);
            } },
        { "level 65535", 0x2001, { 0, 0, 0, 0, 0, 1, 0xFF, 0xFF },
            [&] { EXPECT_EQ(+lib.moduleStatus.IlluminationLevel, 254); } },
        { "light off", 0x2001, { 0, 0, 0, 0, 0, 0, 0x10, 0x00 },
            [&] {
                EXPECT_EQ(+lib.moduleStatus.IlluminationOn, 0);
                // With the light off the level is 255 whatever was sent, here 0x0010; lit levels
                // in the cases above end at 254, so the two stay distinct.
                EXPECT_EQ(+lib.moduleStatus.IlluminationLevel, 255);
            } },
        { "source 0x93, mode A 6", 0x3006, EarlyFrame({ { 0, 0x93 }, { 2, 0x10 }, { 6, 0x06 }, { 5, 0x40 } }),
            [&] {
                // 0x80 is the flag and the rest counts from 1: 0x93 leaves 0x13, which is 19, so
                // the source is 18. Mode A likewise turns 6 into 5.
                EXPECT_EQ(+lib.audioNormal.SourceValue, 18);
                EXPECT_EQ(+lib.audioNormal.SourceFlag, 1);
                EXPECT_EQ(+lib.audioNormal.PopupModeA, 5);
                EXPECT_EQ(+lib.audioNormal.Value, 1);
            } },
        { "source 1", 0x3006, EarlyFrame({ { 0, 0x01 } }), [&] { EXPECT_EQ(+lib.audioNormal.SourceValue, 0); } },
        { "iPod 14", 0x3103, EarlyFrame({ { 4, 14 } }), [&] { EXPECT_EQ(+lib.ipodPlay.PlayMode, 9); } },
        { "USB 14", 0x3104, EarlyFrame({ { 4, 14 } }), [&] { EXPECT_EQ(+lib.usbPlay.PlayMode, 0); } },
        { "radio 0x0A", 0x3107, EarlyFrame({ { 0, 0x04 }, { 2, 0x0A } }),
            [&] {
                // State 2 takes both bits of 0x0A. The cases below send them singly: 0x08 alone
                // gives 1 and 0x02 alone gives 0.
                EXPECT_EQ(+lib.radio.RadioState, 2);
                EXPECT_EQ(+lib.radio.Band, 0);
            } },
        { "radio 0x08", 0x3107, EarlyFrame({ { 2, 0x08 } }), [&] { EXPECT_EQ(+lib.radio.RadioState, 1); } },
        { "radio 0x02", 0x3107, EarlyFrame({ { 2, 0x02 } }), [&] { EXPECT_EQ(+lib.radio.RadioState, 0); } },
        { "clock 84 21", 0x3029, EarlyFrame({ { 0, 0x84 }, { 1, 0x21 } }),
            [&] {
                EXPECT_EQ(+lib.clockSetting.ClockFlag, 1);
                EXPECT_EQ(+lib.clockSetting.ClockMode, 1);
                EXPECT_EQ(platform::ReadText(&lib.clockSetting.ClockText), u"0102");
            } },
        { "outside", 0x3531, EarlyFrame({ { 0, 0x54 } }),
            [&] { EXPECT_EQ(+lib.ahuExternalTemp.OutsideTemperature, 1); } },
        { "identity, second version", 0x2009, { 3, 1, 2, 0, 'A', 3, 0, 12, 34 },
            [&] {
                // Read through the main object, because the identity is kept there and not among
                // the library's shared records.
                const ModuleIdInfo& id = yfs.main->IdentityRecord();
                EXPECT_EQ(platform::ReadText(&id.VersionText), u"1.2");
                EXPECT_EQ(platform::ReadText(&id.SubVersionText), u"3.4");
                EXPECT_EQ(+id.MakerIndex, 3);
            } },
    };
    RunFills(yfs, cases);
}

// The host's side: only the entries set are called, with the context; the
// identity entry's result comes back.
struct Host {
    std::vector<std::string> calls;
    static Host& Of(void* context) { return *static_cast<Host*>(context); }
};

TEST(EarlyMain, EntriesAndTheirContext)
{
    Object<YFSProfile> yfs;
    Host host;
    // Braces set every entry to null, so just the two assigned below can be called. They capture
    // nothing, as plain function pointers require, and reach the host through the context.
    early::yfs::YFSCallbackTable table {};
    table.OnModuleVersion = [](void* context, const early::ModuleVersionInfo*) {
        Host::Of(context).calls.emplace_back("version");
        return 0;
    };
    table.OnModuleIdInfo = [](void* context, const ModuleIdInfo*) {
        Host::Of(context).calls.emplace_back("id");
        return 7;
    };
    ASSERT_TRUE(yfs.main->RegisterCallbacks(&table, &host));
    yfs.Send(0x2000, Bytes(8, 0));
    // No status entry is set, so this message must pass without a call and leave "version" as the
    // sole one.
    yfs.Send(0x2001, Bytes(8, 0));
    EXPECT_EQ(host.calls, (std::vector<std::string> { "version" }));
    EXPECT_EQ(yfs.main->NotifyModuleIdInfo(&yfs.main->DisplayDB.State().module), 7);
    // Changed without registering again: main reads the entry through the host's pointer at the
    // time of the call, so the table must live as long as it is registered. With the entry null
    // the result is 1 and nothing is added to calls.
    table.OnModuleIdInfo = nullptr;
    EXPECT_EQ(yfs.main->NotifyModuleIdInfo(&yfs.main->DisplayDB.State().module), 1);

    // A null table: records still filled, nobody called.
    ASSERT_TRUE(yfs.main->RegisterCallbacks(nullptr, &host));
    yfs.Send(0x3007, EarlyFrame({ { 0, 5 } }));
    EXPECT_EQ(+yfs.library.disc.DiscNumber, 5);
    // Still the "version" and "id" calls from before the table was taken away.
    EXPECT_EQ(host.calls.size(), 2u);
}

// KAZNOYFS hands each object's host a pointer into that object, which stays
// valid until Remove: a second module's identity must not show through it.
TEST(EarlyMain, EachYFSObjectKeepsItsOwnIdentity)
{
    // Stores the pointer itself rather than a copy, so the checks below see whatever the record
    // holds after both messages.
    struct Kept {
        const ModuleIdInfo* record { nullptr };
    };
    early::yfs::YFSCallbackTable table {};
    table.OnModuleIdInfo = [](void* context, const ModuleIdInfo* record) {
        static_cast<Kept*>(context)->record = record;
        return 1;
    };
    Object<YFSProfile> first;
    Object<YFSProfile> second;
    Kept keptFirst;
    Kept keptSecond;
    ASSERT_TRUE(first.main->RegisterCallbacks(&table, &keptFirst));
    ASSERT_TRUE(second.main->RegisterCallbacks(&table, &keptSecond));

    first.Send(0x2009, { 3, 1, 2, 0, 'A', 3, 0, 12, 34 });
    // Sent before anything is checked: if the two objects shared one record, this message would
    // replace the first maker, 3, with 5.
    second.Send(0x2009, { 5, 2, 17, 0, 'B', 7, 0, 25, 10 });
    ASSERT_NE(keptFirst.record, nullptr);
    ASSERT_NE(keptSecond.record, nullptr);
    EXPECT_NE(keptFirst.record, keptSecond.record);
    EXPECT_EQ(+keptFirst.record->MakerIndex, 3);
    EXPECT_EQ(+keptFirst.record->ProductNumber, 1);
    EXPECT_EQ(+keptFirst.record->VehicleIndex, 3);
    EXPECT_EQ(platform::ReadText(&keptFirst.record->VersionText), u"1.2");
    EXPECT_EQ(platform::ReadText(&keptFirst.record->SubVersionText), u"3.4");
    EXPECT_EQ(+keptSecond.record->MakerIndex, 5);
    EXPECT_EQ(+keptSecond.record->ModuleTypeIndex, 17);
    EXPECT_EQ(platform::ReadText(&keptSecond.record->VersionText), u"2.5");
    EXPECT_EQ(platform::ReadText(&keptSecond.record->SubVersionText), u"1.0");
}

TEST(EarlyMain, InitRefusals)
{
    Object<K7Profile> k7;
    EXPECT_FALSE(k7.main->Init(4, 115200, nullptr)) << "no configuration block";
    const DeviceConfig config {};
    // Now the configuration is present, so the port alone can be the reason for refusal. After
    // both refusals the link must not be running.
    EXPECT_FALSE(k7.main->Init(97, 115200, &config)) << "no such port";
    EXPECT_FALSE(k7.main->SerialLink.IsRunning());
}

// Two objects decode on their own threads while the host swaps its table
// and context: every entry gets the context registered with its table.
TEST(EarlyMain, SwappedTablesKeepTheirContexts)
{
    Object<K7Profile> first;
    Object<K7Profile> second;
    // Pairs a context with the table it is registered with. The counts are atomic because entries
    // run on both decoding threads.
    struct Context {
        const early::k7::K7EarlyCallbackTable* table;
        std::atomic<int> calls { 0 };
        std::atomic<int> mismatches { 0 };
    };
    early::k7::K7EarlyCallbackTable a {};
    early::k7::K7EarlyCallbackTable b {};
    Context contextA { &a };
    Context contextB { &b };
    // Each table answers its own radio entry: the context must name the same table.
    a.OnAudioRadioInfo = [](void*, const early::AudioRadioInfo*) { return 1; };
    b.OnAudioRadioInfo = [](void*, const early::AudioRadioInfo*) { return 2; };
    a.OnAudioDiscInfo = [](void* context, const early::AudioDiscInfo*) {
        auto& c = *static_cast<Context*>(context);
        c.calls++;
        // Table a answers 1 and table b answers 2. Were this entry called with contextB, the
        // lookup would go to b, return 2 and count as a mismatch.
        if (c.table->OnAudioRadioInfo(nullptr, nullptr) != 1)
            c.mismatches++;
        return 0;
    };
    b.OnAudioDiscInfo = [](void* context, const early::AudioDiscInfo*) {
        auto& c = *static_cast<Context*>(context);
        c.calls++;
        if (c.table->OnAudioRadioInfo(nullptr, nullptr) != 2)
            c.mismatches++;
        return 0;
    };

    // Registered before anything decodes, so every decode reaches a table.
    first.main->RegisterCallbacks(&a, &contextA);
    second.main->RegisterCallbacks(&b, &contextB);
    std::atomic<bool> stop { false };
    std::thread swapper([&] {
        for (int i = 0; !stop; ++i) {
            // Table and context change in a single call, so no decode may see one without the
            // other. On even turns the first object gets b and the second a; on odd turns it is
            // the other way round.
            first.main->RegisterCallbacks(i % 2 ? &a : &b, i % 2 ? &contextA : &contextB);
            second.main->RegisterCallbacks(i % 2 ? &b : &a, i % 2 ? &contextB : &contextA);
        }
    });
    // As the links do: decode under the library's delivery lock.
    auto decode = [](Object<K7Profile>& object) {
        for (int i = 0; i < 500; ++i) {
            // Built before the lock is taken, so the lock covers just the decode. The disc number
            // runs through 0 to 15 again and again.
            const Bytes frame = EarlyFrame({ { 0, static_cast<BYTE>(i & 0x0F) } });
            std::lock_guard lock(object.library.delivery);
            object.main->DisplayDB.OnMessage(0x3007, frame.data(), static_cast<int>(frame.size()));
        }
    };
    std::thread one([&] { decode(first); });
    std::thread two([&] { decode(second); });
    one.join();
    two.join();
    // Set after both decoders are joined, so the swapping lasts as long as the decoding. All three
    // threads use locals by reference and must be joined before the test returns.
    stop = true;
    swapper.join();
    // Two threads with 500 messages each. How they divide between the contexts depends on timing,
    // so the sum alone is fixed; a smaller one would mean a decode that reached no table.
    EXPECT_EQ(contextA.calls + contextB.calls, 1000);
    EXPECT_EQ(contextA.mismatches + contextB.mismatches, 0);
}

}
