// The earlier libraries' display databases: a table of each library's edge
// cases, short messages of every routed id, texts from frames, and where
// each library keeps its state.
#include "KAZNOK7/Main/Early/EarlyDisplayDB.h"
#include "VELKA_K7EARLY_PROFILES.h"
#include "tests/KAZNOK7/Early/EarlyFrame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using early::CEarlyDisplayDB;
using early::DecodedState;
using velka::test::EarlyFrame;
// The libraries by their decodings.
using Decoding = const early::EarlyDecoding*;
namespace lib {
// The addresses double as the identity of a library: the fixture and the tests compare these
// pointers to choose behaviour and expected values.
const Decoding HGGRD = &early::HGGRDProfile::kDecoding;
const Decoding K7 = &early::K7Profile::kDecoding;
const Decoding YFS = &early::YFSProfile::kDecoding;
}
using Bytes = std::vector<BYTE>;

// Turns each notification into a short word in the order of arrival, so a test can compare both
// which calls came and their sequence. The state pointers are ignored; the tests read the state
// from the database itself.
struct Recorder : early::IEarlyDisplayListener {
    std::vector<std::string> calls;
    int Note(const char* name)
    {
        calls.emplace_back(name);
        return 1;
    }
    int NotifyAudioNormalInfo(const early::DisplayState*) override { return Note("normal"); }
    int NotifyAudioDiscInfo(const early::DisplayState*) override { return Note("disc"); }
    int NotifyAudioSetupValueInfo(const early::DisplayState*) override { return Note("setup"); }
    int NotifyAudioClockSettingInfo(const early::DisplayState*) override { return Note("clock"); }
    int NotifyAudioBTInfo(const early::DisplayState*) override { return Note("bt"); }
    int NotifyAudioIPODPlayInfo(const early::DisplayState*) override { return Note("ipod"); }
    int NotifyAudioUSBPlayInfo(const early::DisplayState*) override { return Note("usb"); }
    int NotifyAudioRadioInfo(const early::DisplayState*) override { return Note("radio"); }
    int NotifyAudioMediaPlayInfo(const early::DisplayState*) override { return Note("media"); }
    int NotifyAudioStringData(const early::DisplayState*) override { return Note("strings"); }
    int NotifyAHUSetTempInfo(const early::ClimateState*) override { return Note("settemp"); }
    int NotifyAHUStatusInfo(const early::ClimateState*) override { return Note("status"); }
    int NotifyAHUCurrentTime(const early::ClimateState*) override { return Note("time"); }
    int NotifyAHUExternaltempInfo(const early::ClimateState*) override { return Note("outside"); }
    int NotifyAHUShowRequest() override { return Note("show"); }
    int NotifyAHUModeInfo(const early::ClimateState*) override { return Note("mode"); }
    int NotifyModuleStatusInfo(const early::ModuleState*) override { return Note("module"); }
    int NotifyKeyRecord(const early::ModuleState*) override { return Note("key"); }
    int NotifyModuleVersion(const early::ModuleState*) override { return Note("version"); }
    int NotifyKeyEvent(int value, int flag) override
    {
        // The values are part of the entry, since a key event comes with no state to look at. The
        // temporary string lives until Note has copied it.
        return Note(("event " + std::to_string(value) + " " + std::to_string(flag)).c_str());
    }
    int NotifyModuleIdInfo(const early::ModuleState*) override { return Note("id"); }
};

struct Message {
    WORD id;
    Bytes data;
};

// One database with a listener attached. HGGRD works on a state handed in from outside, while K7
// and YFS get a null pointer and use their own; State() reaches the right one in either case.
struct Fixture {
    explicit Fixture(Decoding library)
        : db(*library, library == lib::HGGRD ? shared.get() : nullptr)
    {
        db.SetListener(&recorder);
    }
    void Send(const Message& message)
    {
        // An exact-size heap copy, so reading past the data is caught.
        auto copy = std::make_unique<BYTE[]>(message.data.size() + 1);
        std::memcpy(copy.get(), message.data.data(), message.data.size());
        db.OnMessage(message.id, copy.get(), static_cast<int>(message.data.size()));
    }
    // The shared state and the recorder are declared before db because its constructor takes the
    // one and it keeps using the other. They are therefore built before it and destroyed after it.
    std::unique_ptr<DecodedState> shared { std::make_unique<DecodedState>() };
    Recorder recorder;
    CEarlyDisplayDB db;
    const early::DisplayState& Display() const { return db.State().display; }
    const early::ClimateState& Climate() const { return db.State().climate; }
    const early::ModuleState& Module() const { return db.State().module; }
};

// The messages run in order on a new fixture and build up state. The expected calls are those of
// the last message alone, while the check sees what the whole sequence left behind.
struct Case {
    const char* what;
    Decoding library;
    std::vector<Message> messages;
    std::vector<std::string> calls; // of the last message
    std::function<void(const Fixture&)> check;
};

const Bytes kFrame(8, 0);

// Makes a string of the pointer, so EXPECT_EQ compares characters and not addresses.
std::u16string Text(const char16_t* text) { return text; }

TEST(EarlyDisplayDB, Decoders)
{
    const Case cases[] = {
        { "HG set points: 16.0 is LO, 10 * 0.5 + 16", lib::HGGRD,
            { { 0x3131, { 0x00, 0xFF, 0xFF, 0xFF, 0x0A, 0xFF, 0xFF, 0xFF } } }, { "settemp" },
            [](const Fixture& f) {
                EXPECT_EQ(f.Climate().leftSetTemp, -99.0);
                EXPECT_EQ(f.Climate().rightSetTemp, 21.0);
                EXPECT_EQ(f.Climate().tempFlag, 0);
            } },
        { "HG popup 0x01 on disc 0 drops the number", lib::HGGRD,
            { { 0x3007, kFrame }, { 0x310A, EarlyFrame({ { 0, 0x70 }, { 1, 0x44 }, { 2, 0x04 }, { 3, 0x01 } }) } },
            { "normal" },
            [](const Fixture& f) {
                // 0x3007 set disc 0 beforehand, and for that the popup text ends without a number;
                // the next row has disc 3 and shows it.
                EXPECT_EQ(Text(f.Display().popupLine1), u"LOADING CD");
                // Source 0x70 is stored as 0x80, a change that K7 makes to 0x71 as well, while YFS
                // keeps 0x71 as received.
                EXPECT_EQ(f.Display().sourceMode, 0x80);
                EXPECT_EQ(f.Display().sourceFlag44, 1);
                EXPECT_EQ(f.Display().popupOption, 1);
            } },
        { "HG popup 0x01 on disc 3", lib::HGGRD,
            { { 0x3007, EarlyFrame({ { 0, 0x03 } }) }, { 0x310A, EarlyFrame({ { 3, 0x01 } }) } }, { "normal" },
            [](const Fixture& f) { EXPECT_EQ(Text(f.Display().popupLine1), u"LOADING CD 3"); } },
        { "HG Bluetooth under a popup: lines emptied, menu 0", lib::HGGRD,
            { { 0x310A, EarlyFrame({ { 3, 0x05 } }) }, { 0x3102, EarlyFrame({ { 0, 0x02 }, { 1, 0x01 } }) } }, { "bt" },
            [](const Fixture& f) {
                // Popup 0x05 is still active, so the Bluetooth frame does not get its lines or its
                // menu. Its flag is stored and the notification goes out all the same.
                EXPECT_EQ(Text(f.Display().btLine1), u"");
                EXPECT_EQ(f.Display().btMenuId, 0);
                EXPECT_EQ(f.Display().btFlag, 1);
            } },
        { "HG phone by the high nibble", lib::HGGRD, { { 0x3102, EarlyFrame({ { 2, 0x20 } }) } }, { "bt" },
            [](const Fixture& f) {
                // Byte 2 is 0x20, and its high half selects the text. K7 looks at the whole byte:
                // 0x10 and 0x15 share a high half there but give different texts.
                EXPECT_EQ(Text(f.Display().btLine1), u"통화중");
                EXPECT_EQ(f.Display().phoneFlag, 1);
            } },
        { "HG outside 0x00 and clock 0x3029", lib::HGGRD,
            { { 0x3029, EarlyFrame({ { 0, 0x30 }, { 1, 0x50 } }) }, { 0x3531, kFrame } }, { "outside" },
            [](const Fixture& f) {
                // HGGRD has no special case for 0x00, so it becomes -41 where K7 would give 0.
                EXPECT_EQ(f.Climate().outsideTemp, -41);
                // Hour and minute are packed: 0x30 / 4 = 12, and the high half of 0x50 is 5.
                EXPECT_EQ(f.Display().clockHour, 12);
                EXPECT_EQ(f.Display().clockMinute, 5);
            } },
        { "HG 0x2003 is accepted and does nothing", lib::HGGRD, { { 0x2003, { 1, 2, 3 } } }, {},
            [](const Fixture& f) { EXPECT_EQ(f.Module().keyCode, -1); } },
        { "HG 0x306B reports a change only", lib::HGGRD,
            { { 0x306B, EarlyFrame({ { 3, 0x20 } }) }, { 0x306B, EarlyFrame({ { 3, 0x20 } }) } }, {},
            [](const Fixture& f) {
                // The second, identical frame causes no call, yet the values decoded from the
                // first one stay readable.
                EXPECT_EQ(f.Module().keyCode, 7);
                EXPECT_EQ(f.Module().keyState, 3);
            } },
        { "HG show request needs mode 0x30", lib::HGGRD,
            { { 0x316A, EarlyFrame({ { 1, 0x30 } }) }, { 0x3132, EarlyFrame({ { 1, 0x10 }, { 7, 9 } }) } },
            { "status", "show" }, [](const Fixture& f) { EXPECT_EQ(f.Climate().fanSpeed, 8); } },
        { "HG radio 0x3114 and key event 0x363D", lib::HGGRD,
            { { 0x3114, EarlyFrame({ { 0, 0x02 }, { 1, 0x13 }, { 7, 0x0A } }) },
                { 0x363D, EarlyFrame({ { 7, 0x21 } }) } },
            { "event 1 2" },
            [](const Fixture& f) {
                // The frequency was decoded from the first message and outlives the second. The
                // key event of the second splits 0x21 into value 1, the low half, and flag 2, the
                // high half.
                EXPECT_EQ(Text(f.Display().frequencyText), u"88.5");
                EXPECT_EQ(f.Display().radioPreset, 3);
            } },
        { "K7 band 1 00 80 is 540", lib::K7, { { 0x3107, EarlyFrame({ { 0, 0x21 }, { 2, 0x80 } }) } }, { "radio" },
            [](const Fixture& f) {
                EXPECT_EQ(Text(f.Display().frequencyText), u"540");
                // Byte 0 is 0x21: the low half is band 1 and the high half preset 2. The frequency
                // comes from the two bytes behind it.
                EXPECT_EQ(f.Display().radioPreset, 2);
            } },
        { "K7 0x3531 FF with 100 gives 58", lib::K7, { { 0x3531, EarlyFrame({ { 0, 0xFF }, { 2, 100 } }) } },
            { "outside" },
            [](const Fixture& f) {
                // 0xFF in byte 0 sends K7 to byte 2, and the flag records this. YFS gets the same
                // frame in a later row and reports 0, without looking at byte 2.
                EXPECT_EQ(f.Climate().outsideTemp, 58);
                EXPECT_EQ(f.Climate().tempFlag, 1);
            } },
        { "K7 source 0x71 is kept as 0x81, flags from byte 2", lib::K7,
            { { 0x3006, EarlyFrame({ { 0, 0x71 }, { 2, 0x60 }, { 5, 0x43 }, { 7, 0x60 } }) } }, { "normal" },
            [](const Fixture& f) {
                EXPECT_EQ(f.Display().sourceMode, 0x81);
                EXPECT_EQ(f.Display().sourceFlag60, 1);
                EXPECT_EQ(f.Display().sourceBit6, 1);
                EXPECT_EQ(f.Display().btLow, 3);
                EXPECT_EQ(f.Display().btHigh, 0);
            } },
        { "K7 source 0x76 stays", lib::K7, { { 0x3006, EarlyFrame({ { 0, 0x76 }, { 3, 0x07 } }) } }, { "normal" },
            [](const Fixture& f) {
                EXPECT_EQ(f.Display().sourceMode, 0x76);
                // No 0x3007 has come, so the number is the disc 1 that the state starts with.
                EXPECT_EQ(Text(f.Display().popupLine1), u"CHANGE DISC 1");
            } },
        { "K7 0x15 is TEL MUTE", lib::K7, { { 0x3102, EarlyFrame({ { 2, 0x15 } }) } }, { "bt" },
            [](const Fixture& f) {
                EXPECT_EQ(Text(f.Display().btLine1), u"TEL MUTE");
                // TEL MUTE is not a call, so the phone flag stays 0, while connecting, in the next
                // row, sets it.
                EXPECT_EQ(f.Display().phoneFlag, 0);
            } },
        { "K7 0x10 is connecting", lib::K7, { { 0x3102, EarlyFrame({ { 2, 0x10 } }) } }, { "bt" },
            [](const Fixture& f) {
                EXPECT_EQ(Text(f.Display().btLine1), u"전화 연결 중");
                EXPECT_EQ(Text(f.Display().btLine2), u"");
                EXPECT_EQ(f.Display().phoneFlag, 1);
            } },
        { "K7 menu 3", lib::K7, { { 0x3102, EarlyFrame({ { 0, 0x13 } }) } }, { "bt" },
            [](const Fixture& f) {
                EXPECT_EQ(Text(f.Display().btLine1), u"연결순서 변경");
                // The menu is the low half of 0x13; the high half does not count towards it.
                EXPECT_EQ(f.Display().btMenuId, 3);
            } },
        { "K7 show request whatever byte 0", lib::K7, { { 0x3132, EarlyFrame({ { 0, 0xFF }, { 1, 0x10 } }) } },
            { "status", "show" }, nullptr },
        { "K7 set points flag", lib::K7, { { 0x3131, EarlyFrame({ { 0, 0xFF }, { 2, 0x0A } }) } }, { "settemp" },
            [](const Fixture& f) {
                // 0xFF in byte 0 means no Celsius value, so the side takes 10 + 60 = 70 from byte
                // 2.
                EXPECT_EQ(f.Climate().leftSetTemp, 70.0);
                EXPECT_EQ(f.Climate().tempFlag, 1);
            } },
        { "K7 play time without a colon", lib::K7,
            { { 0x3103, EarlyFrame({ { 1, 0x12 }, { 2, 0x34 }, { 4, 0x23 }, { 5, 0x77 }, { 7, 9 } }) } }, { "ipod" },
            [](const Fixture& f) {
                // Bytes 1 and 2 hold one decimal digit per half byte, so 12 34 is shown as the
                // digits 1, 2, 3, 4.
                EXPECT_EQ(Text(f.Display().ipodTime), u"1234");
                EXPECT_EQ(f.Display().ipodMode, 3);
                EXPECT_EQ(f.Display().ipodByte5, 0x77);
                EXPECT_EQ(f.Display().text.ipodNumber, 9);
            } },
        { "K7 key 0x2003", lib::K7, { { 0x2003, { 0, 5, 3 } } }, { "key" },
            [](const Fixture& f) {
                // 0x2003 is three bytes long, with the code in byte 1 and the state in byte 2.
                // HGGRD takes the same id without storing a key.
                EXPECT_EQ(f.Module().keyCode, 5);
                EXPECT_EQ(f.Module().keyState, 3);
            } },
        { "K7 version and status", lib::K7,
            { { 0x2000, { 12, 7, 'V', 'E', 'L', 'K', 'A', '1' } }, { 0x2001, { 121, 0, 5, 0, 0, 1, 0xE8, 0x03 } } },
            { "module" },
            [](const Fixture& f) {
                // 12 is split into tens and ones for "1.2". The name is the rest of the message
                // and has no terminator of its own.
                EXPECT_EQ(Text(f.Module().versionText), u"1.2");
                EXPECT_EQ(Text(f.Module().moduleName), u"VELKA1");
                EXPECT_EQ(f.Module().infoByte, 7);
                // The level is a word with the low byte first, 0x03E8 = 1000, and K7 converts it
                // to 254. YFS stores the word unchanged, hence 65535 in its row.
                EXPECT_EQ(f.Module().illuminationLevel, 254);
                EXPECT_EQ(f.Module().statusValue, 5);
            } },
        { "YFS clock 84 20", lib::YFS, { { 0x3029, EarlyFrame({ { 0, 0x84 }, { 1, 0x20 } }) } }, { "clock" },
            [](const Fixture& f) {
                // The top bit of 0x84 is the flag. The remaining 4 gives hour 4 / 4 = 1, and the
                // high half of 0x20 gives minute 2, which are written with leading zeros and no
                // colon.
                EXPECT_EQ(f.Display().clockFlag, 1);
                EXPECT_EQ(Text(f.Display().clockText), u"0102");
                EXPECT_EQ(f.Display().clockMode, 0);
            } },
        { "YFS sound", lib::YFS,
            { { 0x3028, EarlyFrame({ { 0, 0x50 }, { 1, 10 }, { 2, 10 }, { 3, 10 }, { 4, 10 }, { 5, 10 } }) } },
            { "setup" },
            [](const Fixture& f) {
                EXPECT_EQ(f.Display().volume, 20);
                // The five bytes behind the first hold 10 each, so whichever one this value is
                // read from, a raw 10 stands for 0.
                EXPECT_EQ(f.Display().soundValue5, 0);
            } },
        { "YFS level FF FF kept raw", lib::YFS, { { 0x2001, { 0, 0, 0, 0, 0, 1, 0xFF, 0xFF } } }, { "module" },
            [](const Fixture& f) {
                EXPECT_EQ(f.Module().illuminationLevel, 65535);
                EXPECT_EQ(f.Module().illumination, 1);
            } },
        { "YFS maker 14 dropped", lib::YFS, { { 0x2009, { 14, 1, 2, 0, 'A', 3, 0, 10, 20 } } }, {},
            [](const Fixture& f) { EXPECT_EQ(Text(f.Module().versionText), u""); } },
        { "YFS identity, both versions", lib::YFS, { { 0x2009, { 13, 1, 2, 0, 'A', 3, 0, 0, 25 } } }, { "id" },
            [](const Fixture& f) {
                // A version byte of 0 is written as "0.0" and not left empty. The last byte, 25,
                // is the second version, "2.5".
                EXPECT_EQ(Text(f.Module().versionText), u"0.0");
                EXPECT_EQ(Text(f.Module().secondVersionText), u"2.5");
                // 13 is accepted and the 14 of the row before is dropped without a call, so the
                // limit lies between them.
                EXPECT_EQ(f.Module().makerIndex, 13);
                EXPECT_EQ(f.Module().infoByte, 0) << "0x2000's byte";
            } },
        { "YFS popup 0x01 before and after 0x3007", lib::YFS,
            { { 0x3006, EarlyFrame({ { 3, 0x01 } }) }, { 0x3007, EarlyFrame({ { 0, 0x12 } }) },
                { 0x3006, EarlyFrame({ { 0, 0x71 }, { 3, 0x01 } }) } },
            { "normal" },
            [](const Fixture& f) {
                // The disc number is the whole byte 0x12 = 18, and the popup picks it up because
                // 0x3007 came before it. The first popup ran on the starting value.
                EXPECT_EQ(Text(f.Display().popupLine1), u"LOADING DISC 18");
                EXPECT_EQ(f.Display().sourceMode, 0x71);
                // This field starts at 1 in YFS, so the 0 was written by the frame.
                EXPECT_EQ(f.Display().byte6Low, 0);
            } },
        { "YFS outside FF is 0", lib::YFS, { { 0x3531, EarlyFrame({ { 0, 0xFF }, { 2, 100 } }) } }, { "outside" },
            [](const Fixture& f) { EXPECT_EQ(f.Climate().outsideTemp, 0); } },
        { "YFS has no climate frames", lib::YFS, { { 0x3131, kFrame }, { 0x3132, kFrame } }, {}, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.library);
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            // Cleared before each message, so that after the loop the recorder holds the calls of
            // the last message and nothing earlier.
            f.recorder.calls.clear();
            f.Send(c.messages[i]);
        }
        EXPECT_EQ(f.recorder.calls, c.calls);
        // Rows in which just the calls matter have no check; calling an empty std::function would
        // throw.
        if (c.check)
            c.check(f);
    }
}

TEST(EarlyDisplayDB, Defaults)
{
    Fixture yfs(lib::YFS);
    // The starting values depend on the library: this field is 1 in YFS and 0 in K7.
    EXPECT_EQ(yfs.Display().byte6Low, 1);
    EXPECT_EQ(yfs.Display().discNumber, 1);
    // -99 stands for no temperature yet; 0 would look like a reading, since YFS reports 0 for a
    // raw 0xFF.
    EXPECT_EQ(yfs.Climate().outsideTemp, -99);
    Fixture k7(lib::K7);
    EXPECT_EQ(k7.Display().byte6Low, 0);
    EXPECT_EQ(Text(k7.Display().mediaTime), u"00:00");
    EXPECT_EQ(k7.Display().radioByte3, 255);
}

// Every id a library decodes, one byte short: dropped, nothing written.
TEST(EarlyDisplayDB, AMessageAByteShortIsDropped)
{
    for (Decoding library : { lib::HGGRD, lib::K7, lib::YFS }) {
        Fixture f(library);
        int routed = 0;
        // Asks the routing table about each id from 0x2000 to 0x3FFF, so an id added to the table
        // in this range is covered without a change here.
        for (int id = 0x2000; id < 0x4000; ++id) {
            const auto route = CEarlyDisplayDB::RouteOf(*library, static_cast<WORD>(id));
            // An id without a decoder is not handled, and one with a minimum of 0 cannot be sent a
            // byte short.
            if (!route.decoder || route.minimum == 0)
                continue;
            ++routed;
            // A copy of the whole state, because a decoder that checks the length too late could
            // write to any part of it. The filler 0x5A is not zero, so a byte stored by mistake is
            // likely to differ.
            const DecodedState before = f.db.State();
            f.Send({ static_cast<WORD>(id), Bytes(static_cast<std::size_t>(route.minimum - 1), 0x5A) });
            EXPECT_EQ(std::memcmp(&before, &f.db.State(), sizeof before), 0) << std::hex << id;
        }
        EXPECT_TRUE(f.recorder.calls.empty());
        // Keeps the test from passing with nothing checked, should the table come back empty or
        // much reduced.
        EXPECT_GE(routed, library == lib::HGGRD ? 23 : 15);
    }
}

// Texts from 0x3480 frames: completion by declared length, nothing without a
// first frame, a phone name that the next popup shows.
TEST(EarlyDisplayDB, TextsFromFrames)
{
    struct TextCase {
        Decoding library;
        int declared;
        int framesToComplete;
    };
    // The first frame carries six bytes and the next brings seven, so after one consecutive frame
    // 13 have come: enough for the declared 13, 10 and 6. A K7 text that declares 5 is already
    // exceeded by the first frame and does not complete in the three frames tried.
    for (const TextCase& c : { TextCase { lib::HGGRD, 13, 1 }, TextCase { lib::K7, 10, 1 }, TextCase { lib::YFS, 6, 1 },
             TextCase { lib::K7, 5, -1 } }) {
        SCOPED_TRACE(c.declared);
        Fixture f(c.library);
        f.Send({ 0x3480, { 0x10, static_cast<BYTE>(c.declared), 0xB1, 0x80, 0x00, 1, 'a', 0x40 } });
        int frames = 0;
        // Stops at the first notification, so i is the number of consecutive frames that were
        // needed.
        for (int i = 1; i <= 3 && f.recorder.calls.empty(); ++i) {
            f.Send({ 0x3480, { static_cast<BYTE>(0x20 + i), 1, 'b', 0, 0, 0, 0, 0 } });
            // Stays at -1 as long as no call came, which is the expected value for the text that
            // does not complete.
            frames = f.recorder.calls.empty() ? -1 : i;
        }
        EXPECT_EQ(frames, c.framesToComplete);
    }

    Fixture lost(lib::YFS);
    lost.Send({ 0x3480, { 0x21, 0, 0, 0, 0, 0, 0, 0 } });
    EXPECT_TRUE(lost.recorder.calls.empty()) << "no first frame, no text";

    Fixture phone(lib::YFS);
    // Seven bytes are declared and six sit in this frame, so the "M" of the name comes with the
    // next one.
    phone.Send({ 0x3480, { 0x10, 7, 0x81, 0x56, 0x00, 3, 'K', 'I' } });
    phone.Send({ 0x3480, { 0x21, 'M', 0, 0, 0, 0, 0, 0 } });
    // The popup frame carries only the code 0xB3. The name has to come from the text stored
    // before, which makes the order of these messages matter.
    phone.Send({ 0x3006, EarlyFrame({ { 3, 0xB3 } }) });
    EXPECT_EQ(Text(phone.Display().popupLine1), u"KIM");
    EXPECT_EQ(Text(phone.Display().popupLine2), u"연결 중");
}

TEST(EarlyDisplayDB, WhereStateLives)
{
    // Declared before the two databases that point to it, so it is destroyed after them.
    DecodedState shared;
    CEarlyDisplayDB first(*lib::HGGRD, &shared);
    CEarlyDisplayDB second(*lib::HGGRD, &shared);
    first.OnMessage(0x3007, EarlyFrame({ { 0, 0x04 } }).data(), 8);
    // The frame went to the first database, but the second one reads the same state and sees disc
    // 4 too.
    EXPECT_EQ(second.State().display.discNumber, 4) << "KAZNOHGGRD: one state for the library";

    CEarlyDisplayDB k7a(*lib::K7);
    CEarlyDisplayDB k7b(*lib::K7);
    k7a.OnMessage(0x3007, EarlyFrame({ { 0, 0x04 } }).data(), 8);
    EXPECT_EQ(k7a.State().display.discNumber, 4);
    // Without a state passed in, each database has its own, and this one still holds the starting
    // disc number 1.
    EXPECT_EQ(k7b.State().display.discNumber, 1) << "KAZNOK7: one per database";
}

}
