/*
 * Feeds hand-built byte messages to the database and checks how it decodes them, through its
 * getters and through the copies a listener takes. Head-unit messages count only after the
 * module's version message 0x2000 has brought its mark, so tests open that gate before sending
 * anything else they expect to be decoded. Texts longer than one message travel as a record cut
 * into numbered frames, which the database joins before it calls the listener. State stays in the
 * database from one message to the next, so the order of sends within a test matters.
 */
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "tests/support/CopyingVuvazidListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using velka::test::CopyingVuvazidListener;
using Bytes = std::vector<BYTE>;
using L = CopyingVuvazidListener;

// GoogleTest builds a new fixture for each test, so the gate starts closed and the listener's slot
// log starts empty.
class ZazizivDisplayDB : public ::testing::Test {
protected:
    void SetUp() override { m_db.SetListener(&m_listener); }
    // An empty vector arrives as length 0, and its pointer may be null. The length comes from the
    // data itself, so short messages are made by leaving bytes out.
    void Send(WORD id, const Bytes& data) { m_db.OnMessage(id, data.data(), static_cast<int>(data.size())); }
    // The gate depends on the bytes after the first one: 15 followed by MGS opens it, while 15
    // followed by X closes it again.
    void OpenGate() { Send(0x2000, { 15, 'M', 'G', 'S', '1', '2', '3', 0 }); }
    // A text record cut into a first frame and consecutive frames.
    void SendRecord(const Bytes& record)
    {
        // The second byte announces the record's length, so a record can have at most 255 bytes.
        // Six of its bytes fit in this frame and seven in each later one.
        Bytes frame { 0x10, static_cast<BYTE>(record.size()) };
        std::size_t at = 0;
        // The index keeps counting past the record's end while zeros pad the frame to 8 bytes, and
        // that is also what ends the outer loop. A 15-byte record goes out as 6, 7 and 2 bytes,
        // the last followed by five zeros.
        for (; frame.size() < 8; ++at)
            frame.push_back(at < record.size() ? record[at] : 0);
        Send(0x3480, frame);
        // The sequence byte rises without wrapping. The longest record sent this way has 30 bytes
        // and needs four of these frames, 0x21 to 0x24.
        for (BYTE sequence = 0x21; at < record.size(); ++sequence) {
            frame = { sequence };
            for (; frame.size() < 8; ++at)
                frame.push_back(at < record.size() ? record[at] : 0);
            Send(0x3480, frame);
        }
    }

    CDezuzuzOdedoduVA m_db;
    CopyingVuvazidListener m_listener;
};

TEST_F(ZazizivDisplayDB, HeadUnitMessagesWaitForTheModulesMark)
{
    // Sent while the gate is closed, so it must neither reach the listener nor change the stored
    // mode. The same bytes are accepted after OpenGate.
    Send(0x3180, { 4, 0, 0, 0, 0, 0, 16, 0 });
    EXPECT_TRUE(m_listener.slots.empty());
    EXPECT_EQ(m_db.GetAudioInfo().AudioMode, 0);

    OpenGate();
    EXPECT_TRUE(m_db.IsLinkValid());
    Send(0x3180, { 4, 0, 0, 0, 0, 0, 16, 0 });
    EXPECT_EQ(m_db.GetAudioInfo().AudioMode, 4);

    Send(0x2000, { 15, 'X' });
    EXPECT_FALSE(m_db.IsLinkValid());
    // Raw 36 would replace the stored 4 if the closed gate let it through.
    Send(0x3180, { 36, 0, 0, 0, 0, 0, 16, 0 });
    EXPECT_EQ(m_db.GetAudioInfo().AudioMode, 4);
    // Both version messages are reported, the one that opens the gate and the one that closes it.
    // The two refused audio messages leave no entry.
    EXPECT_EQ(m_listener.slots, (std::vector<int> { L::kModuleVersion, L::kAudioMode, L::kModuleVersion }));
}

// Message bytes -> the listener slot called and what its copy holds.
struct DecodeCase {
    const char* name;
    WORD id;
    Bytes data;
    int slot;
    std::function<void(const CopyingVuvazidListener&)> check;
};

TEST_F(ZazizivDisplayDB, DecodesEachMessageIntoItsRecordAndSlot)
{
    // The rows run in order against one database, so a row can depend on what earlier rows left
    // behind. Take care when moving or inserting rows.
    const DecodeCase cases[] = {
        { "cd raw mode", 0x3180, { 8, 0, 0x25, 3, 0, 0, 16, 0 }, L::kAudioMode,
            [](const L& l) {
                // Raw modes 8 and 12 are stored as 16 and 20, while raw 0x30 stays 48.
                EXPECT_EQ(l.audio.AudioMode, 16);
                EXPECT_EQ(l.audio.MenuItem, 0x25);
                EXPECT_EQ(l.audio.PlayMode, 3);
                EXPECT_EQ(l.audio.LcdState, 16);
            } },
        { "mp3 raw mode", 0x3180, { 12, 0, 0, 0, 0, 0, 0, 0 }, L::kAudioMode,
            [](const L& l) { EXPECT_EQ(l.audio.AudioMode, 20); } },
        { "usb list", 0x3180, { 0x30, 0, 0, 0, 0, 0, 0, 0 }, L::kAudioMode,
            [](const L& l) { EXPECT_EQ(l.audio.AudioMode, 48); } },
        { "phone list item", 0x3180, { 112, 0, 0x35, 0, 0, 0, 0, 0 }, L::kAudioMode,
            [](const L& l) { EXPECT_EQ(l.audio.PhoneListItem, 0x35); } },
        { "loading disc", 0x3180, { 16, 0, 0, 0, 0, 1, 0, 0 }, L::kAudioMode,
            [](const L& l) { EXPECT_EQ(l.audio.MessageText, u"Loading Disc"); } },
        { "loading disc 3", 0x3180, { 16, 0x30, 0, 0, 0, 1, 0, 0 }, L::kAudioMode,
            [](const L& l) {
                // The disc number is the high half of the second byte: 0x30 gives 3. With 0 there,
                // the text carries no number, as in the row before.
                EXPECT_EQ(l.audio.DiscNumber, 3);
                EXPECT_EQ(l.audio.MessageText, u"Loading Disc 3");
            } },
        { "no such disc status", 0x3180, { 16, 0, 0, 0, 0, 10, 0, 0 }, L::kAudioMode,
            [](const L& l) { EXPECT_EQ(l.audio.MessageText, u""); } },
        { "audio status", 0x308B, { 2, 0, 7, 0, 17, 0, 0, 0 }, L::kAudioStatus,
            [](const L& l) {
                EXPECT_EQ(l.audio.ListArrows, 2);
                EXPECT_EQ(l.audio.PhoneValue, 7);
                EXPECT_EQ(l.audio.VolumeState, 17);
            } },
        { "sound settings", 0x3181, { 0x23, 12, 30, 9, 10, 11, 20, 16 }, L::kSoundSettings,
            [](const L& l) {
                // The first byte holds two values, 0x23 giving preset 3 from its low half and
                // surround 2 from its high half. Tone and position bytes are centred on 10, so 12
                // gives 2, 9 gives -1 and 20 gives 10. Volume and the adjust state are taken as
                // they come.
                EXPECT_EQ(l.audio.EqPreset, 3);
                EXPECT_EQ(l.audio.SurroundMode, 2);
                EXPECT_EQ(l.audio.Treble, 2);
                EXPECT_EQ(l.audio.Volume, 30);
                EXPECT_EQ(l.audio.Balance, -1);
                EXPECT_EQ(l.audio.Bass, 0);
                EXPECT_EQ(l.audio.Fader, 1);
                EXPECT_EQ(l.audio.Middle, 10);
                EXPECT_EQ(l.audio.AdjustState, 16);
            } },
        { "am", 0x3182, { 0x21, 0, 0x12, 0x34, 24, 0, 0, 0 }, L::kRadioInfo,
            [](const L& l) {
                EXPECT_EQ(l.audio.Band, 2);
                EXPECT_EQ(l.audio.RadioStatus, 1);
                // The time bytes are read as hexadecimal digits, so 0x12 and 0x34 give 1234 and
                // not 1852.
                EXPECT_EQ(l.audio.CdTimeText, u"1234");
                EXPECT_EQ(l.audio.StereoState, 24);
                EXPECT_EQ(l.audio.FrequencyText, u"531");
            } },
        { "fm1", 0x3182, { 0x48, 0, 0, 0, 0, 10, 0, 0 }, L::kRadioInfo,
            [](const L& l) {
                EXPECT_EQ(l.audio.RadioStatus, 8);
                // The FM rows fit 87.5 plus a tenth for each step: 10 gives 88.5 and 200 gives
                // 107.5. The high half of the first byte is the band, here 4, and 6 in the next
                // row.
                EXPECT_EQ(l.audio.FrequencyText, u"88.5");
            } },
        { "fm2", 0x3182, { 0x60, 0, 0, 0, 0, 200, 0, 0 }, L::kRadioInfo,
            [](const L& l) { EXPECT_EQ(l.audio.FrequencyText, u"107.5"); } },
        { "no band", 0x3182, { 0x10, 0, 0, 0, 0, 10, 0, 0 }, L::kRadioInfo,
            [](const L& l) { EXPECT_EQ(l.audio.FrequencyText, u""); } },
        { "air and fan off", 0x3183, { 0x0B, 0x41, 12, 0x40, 0, 0, 0, 0 }, L::kAHUStatus,
            [](const L& l) {
                EXPECT_EQ(l.ahu.AirDirection, 3);
                // The fan speed is one less than the value above the low three bits: 0x0B holds 1
                // there and gives 0, 0x13 holds 2 and gives 1. The low three bits are the air
                // direction, 3 in both rows.
                EXPECT_EQ(l.ahu.FanSpeed, 0);
                EXPECT_EQ(l.ahu.AutoAC, 1);
                EXPECT_EQ(l.ahu.ModeByte, 12);
                EXPECT_EQ(l.ahu.FlagByte, 0x40);
            } },
        { "fan 1, reduced state", 0x3183, { 0x13, 0x40, 0, 0, 0, 0, 0, 0 }, L::kAHUStatus,
            [](const L& l) {
                EXPECT_EQ(l.ahu.AirDirection, 3);
                EXPECT_EQ(l.ahu.FanSpeed, 1);
                EXPECT_EQ(l.ahu.AutoAC, 0x40);
            } },
        { "headlight", 0x3184, { 0, 0, 0, 0, 0, 0, 0x9F, 0 }, L::kHeadlight,
            [](const L& l) { EXPECT_EQ(l.ahu.Headlight, 0x9F); } },
        { "lo and hi", 0x3187, { 0x50, 0, 0, 0, 30, 0, 0, 0 }, L::kAHUTemperature,
            [](const L& l) {
                EXPECT_EQ(l.ahu.OutsideTemp, 0);
                // The ends of the scale are special values: raw 0 gives 0.0 and raw 30 gives
                // 9999.0. Between them a step is half a degree from 17, so 1 gives 17.5 and 29
                // gives 31.5.
                EXPECT_EQ(l.ahu.LeftTemp, 0.0);
                EXPECT_EQ(l.ahu.RightTemp, 9999.0);
            } },
        { "set points", 0x3187, { 0x51, 0, 1, 0, 29, 0, 0, 0 }, L::kAHUTemperature,
            [](const L& l) {
                // Raw 0x50 and 0x51 both give 0 and 0x4F gives -1, which fits halving the byte,
                // rounding down and subtracting 40. Rounding toward zero after the subtraction
                // would turn 0x4F into 0.
                EXPECT_EQ(l.ahu.OutsideTemp, 0);
                EXPECT_EQ(l.ahu.LeftTemp, 17.5);
                EXPECT_EQ(l.ahu.RightTemp, 31.5);
            } },
        { "below zero", 0x3187, { 0x4F, 0, 0, 0, 0, 0, 0, 0 }, L::kAHUTemperature,
            [](const L& l) { EXPECT_EQ(l.ahu.OutsideTemp, -1); } },
        { "key state", 0x3581, { 0, 0, 0x30, 0, 0, 0, 0, 0 }, L::kKeyState,
            [](const L& l) { EXPECT_EQ(l.ahu.KeyState, 0x30); } },
        { "button", 0x3188, { 8, 0, 0, 0, 0, 0, 0, 0 }, L::kButton, [](const L& l) { EXPECT_EQ(l.value, 8); } },
        { "disc time", 0x318C, { 0, 0, 0, 0, 0x03, 0x59, 0, 0 }, L::kDiscTime,
            [](const L& l) { EXPECT_EQ(l.audio.DiscTimeText, u"0359"); } },
        { "file time", 0x318D, { 0xD2, 0, 0, 0, 0x10, 0x05, 0, 0 }, L::kFileTime,
            [](const L& l) {
                EXPECT_EQ(l.audio.FilePlayState, 0xD2);
                EXPECT_EQ(l.audio.FileTimeText, u"1005");
            } },
        { "phone outside its modes", 0x318E, { 0xE5, 0x45, 0, 0, 0, 0, 0, 0 }, L::kPhoneStatus,
            [](const L& l) {
                EXPECT_EQ(l.audio.BtState, 0xE0);
                EXPECT_EQ(l.audio.CallActive, 1);
                // The text depends on the audio mode, and the last audio message above left mode
                // 16, which has no phone text for this status.
                EXPECT_EQ(l.audio.PhoneText, u"");
            } },
        { "module status", 0x2001, { 124, 0, 7, 0, 0, 1, 0xE8, 0x03 }, L::kIllumination,
            [](const L& l) {
                EXPECT_DOUBLE_EQ(l.status.Voltage, 12.4);
                EXPECT_EQ(l.status.StatusByte, 7);
                EXPECT_EQ(l.status.IlluminationOn, 1);
                // The level comes low byte first: 0xE8, 0x03 is 0x03E8, or 1000. The voltage byte
                // counts tenths, 124 for 12.4.
                EXPECT_EQ(l.status.IlluminationLevel, 1000);
            } },
        { "short module status reads zeros", 0x2001, { 120, 0, 3 }, L::kIllumination,
            [](const L& l) {
                EXPECT_EQ(l.status.StatusByte, 3);
                // The row before set this to 1 and the level to 1000, so the zeros show that
                // missing bytes overwrite old values instead of leaving them.
                EXPECT_EQ(l.status.IlluminationOn, 0);
                EXPECT_EQ(l.status.IlluminationLevel, 0);
            } },
    };
    OpenGate();
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_listener.slots.clear();
        Send(c.id, c.data);
        // Exactly one call is allowed per message. The assertion ends the test on a mismatch,
        // because the check would otherwise read a copy left by an earlier row.
        ASSERT_EQ(m_listener.slots, std::vector<int> { c.slot });
        c.check(m_listener);
    }
}

TEST_F(ZazizivDisplayDB, PhoneTextsFollowTheAudioMode)
{
    struct Case {
        BYTE mode;
        BYTE status;
        const char16_t* text;
        int call;
    };
    // The same status byte means different things in different modes. The texts say, in order:
    // call in progress, a call has come in, registered, connected, and private call. The rows with
    // an empty text follow one that set a text, so they also prove that the old text is cleared.
    const Case cases[] = {
        { 100, 0x45, u"통화중 ...", 1 },
        { 100, 0x05, u"전화왔습니다.", 0 },
        { 100, 0xE0, u"", 0 },
        { 120, 0x12, u"등록되었습니다.", 0 },
        { 120, 0x0F, u"", 0 },
        { 92, 0x00, u"연결 되어 있습니다.", 0 },
        { 116, 0x50, u"비밀 통화", 1 },
    };
    OpenGate();
    for (const Case& c : cases) {
        // The mode goes first, so the database already knows it when the status arrives.
        Send(0x3180, { c.mode, 0, 0, 0, 0, 0, 0, 0 });
        Send(0x318E, { 0, c.status, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ(m_listener.audio.PhoneText, c.text) << "mode " << int(c.mode) << " status " << int(c.status);
        EXPECT_EQ(m_listener.audio.CallActive, c.call);
    }
}

TEST_F(ZazizivDisplayDB, ChangerSlotsAndTheBackground)
{
    OpenGate();
    // The low two bits are the first slot's state and the bits from 3 up are the current slot:
    // 0x1A holds state 2 and slot 3.
    Send(0x3186, { 0x02 | (3 << 3), 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(m_listener.audio.CurrentDiscSlot, 3);
    EXPECT_EQ(m_listener.audio.DiscPresent[0], 1);
    EXPECT_EQ(m_listener.audio.BackgroundType, 1);

    // Slot states in order: b0 0-1, b1 3-4, b1 0-1, b2 3-4, b2 0-1, b3 0-1.
    Send(0x3186, { 0x03, 0x01 << 3 | 0x02, 0x02 << 3 | 0x01, 0x00, 0, 0, 0, 0 });
    // States 0 and 2 count as present, 1 and 3 as absent. The bytes give the states 3, 1, 2, 2, 1,
    // 0, hence 0, 0, 1, 1, 0, 1.
    EXPECT_EQ(m_listener.audio.DiscPresent, (std::array<int, 6> { 0, 0, 1, 1, 0, 1 }));
    EXPECT_EQ(m_listener.audio.BackgroundType, 2);

    Send(0x3186, { 0x02, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_EQ(m_listener.audio.BackgroundType, 2); // never back to 1
}

TEST_F(ZazizivDisplayDB, ShortOrUnknownMessagesChangeNothing)
{
    OpenGate();
    m_listener.slots.clear();
    // A copy, not a reference: a reference would follow the database and make the comparison below
    // pass whatever changed.
    const VuvazidAudioInfo before = m_db.GetAudioInfo();
    Send(0x3180, { 4, 0, 0, 0, 0, 0, 16 }); // 7 of 8 bytes
    Send(0x3188, {});
    Send(0x3480, { 0x10, 13, 1, 2 });
    Send(0x3999, { 1, 2, 3, 4, 5, 6, 7, 8 });
    Send(0x3188, { 4, 0, 0, 0, 0, 0, 0, 0 }); // no such button
    // The length is valid but the pointer is null, so checking the length alone would not be
    // enough.
    m_db.OnMessage(0x3180, nullptr, 8);
    EXPECT_TRUE(m_listener.slots.empty());
    EXPECT_EQ(m_db.GetAudioInfo(), before);

    // The module's own: missing bytes are 0 (no mark: the gate closes).
    Send(0x2000, {});
    EXPECT_EQ(m_listener.value, 0);
    EXPECT_FALSE(m_db.IsLinkValid());
}

TEST_F(ZazizivDisplayDB, ARecordOfThirteenBytesCompletesWithItsLastByte)
{
    OpenGate();
    m_listener.slots.clear();
    // Six bytes here and seven in the next frame make 13, the 9-byte header plus one entry with an
    // empty text. The text id is low byte first (0xF1, 0x14 is 0x14F1), but the file count and
    // number are high byte first.
    Send(0x3480, { 0x10, 13, 0xF1, 0x14, 0x00, 0x0C, 0x00, 0x03 });
    EXPECT_TRUE(m_listener.slots.empty());
    Send(0x3480, { 0x21, 0, 0, 1, 0, 2, 0, 0 });
    EXPECT_EQ(m_listener.slots, std::vector<int> { L::kTextData });
    EXPECT_EQ(m_listener.audio.TextId, 0x14F1);
    EXPECT_EQ(m_listener.audio.FileCount, 12);
    EXPECT_EQ(m_listener.audio.FileNumber, 3);
    EXPECT_EQ(m_listener.audio.TextCount, 1);
}

TEST_F(ZazizivDisplayDB, RecordLengthsUpToTheLongest)
{
    OpenGate();
    struct Case {
        int length;
        int consecutiveFrames; // sent after the first
        std::size_t calls;
    };
    // A record shorter than the first frame's six bytes never completes
    // here (only a wrapped count could meet it).
    for (const Case c : { Case { 6, 1, 1 }, { 7, 1, 1 }, { 13, 1, 1 }, { 255, 36, 1 }, { 3, 30, 0 }, { 0, 30, 0 } }) {
        m_listener.slots.clear();
        Send(0x3480, { 0x10, static_cast<BYTE>(c.length), 0xF1, 0x14, 0, 0, 0, 0 });
        for (int i = 0; i < c.consecutiveFrames; ++i)
            Send(0x3480, { static_cast<BYTE>(0x21 + i % 15), 0, 0, 0, 0, 0, 0, 0 });
        EXPECT_EQ(m_listener.slots.size(), c.calls) << "length " << c.length;
    }
}

TEST_F(ZazizivDisplayDB, TextEntriesOfEachType)
{
    OpenGate();
    m_listener.slots.clear();
    // UTF-16 high byte first, code page 949, and type 4 (text, but empty for the phone).
    const Bytes list { 0xF1, 0x14, 0, 3, 0, 1, 0, 0, 3, // header, 3 entries
        0, 3, 0, 2, 0x00, 'A', 0xD5, 0x5C, // "A한" in UTF-16
        0, 2, 0, 2, 0xC7, 0xD1, // "한" in 949
        0, 4, 0, 3, 'a', 'b', 'c' };
    SendRecord(list);
    ASSERT_EQ(m_listener.slots, std::vector<int> { L::kTextData });
    EXPECT_EQ(m_listener.audio.TextCount, 3);
    EXPECT_EQ(m_listener.audio.Texts[0], u"A한");
    EXPECT_EQ(m_listener.audio.Texts[1], u"한");
    EXPECT_EQ(m_listener.audio.Texts[2], u"abc");

    // Id 0x18F1 sends the entries to the phone texts and leaves the list's texts alone. The four
    // 9s stand where a list has its file count and number, and must not be stored.
    const Bytes phone { 0xF1, 0x18, 9, 9, 9, 9, 0, 0, 2, // header, 2 entries
        0, 4, 0, 3, 'a', 'b', 'c', // type 4: empty for the phone
        0, 2, 0, 3, '0', '1', '0' };
    SendRecord(phone);
    EXPECT_EQ(m_listener.audio.TextId, 0x18F1);
    EXPECT_EQ(m_listener.audio.FileCount, 3); // kept from the list
    EXPECT_EQ(m_listener.audio.PhoneTextCount, 2);
    EXPECT_EQ(m_listener.audio.PhoneTexts[0], u"");
    EXPECT_EQ(m_listener.audio.PhoneTexts[1], u"010");
    EXPECT_EQ(m_listener.audio.Texts[2], u"abc");
}

TEST_F(ZazizivDisplayDB, TextEntriesStayInsideTheRecord)
{
    OpenGate();
    // The entry claims 200 bytes; only the two that came are read. A count
    // beyond 8 reads no entries at all.
    SendRecord({ 0xF1, 0x14, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 200, 'h', 'i' });
    EXPECT_EQ(m_listener.audio.Texts[0], u"hi");
    SendRecord({ 0xF1, 0x14, 0, 0, 0, 0, 0, 0, 9, 0, 2, 0, 2, 'n', 'o' });
    // The count is stored as received, even beyond the 8 entries that can be read, so it is no
    // safe bound for indexing Texts.
    EXPECT_EQ(m_listener.audio.TextCount, 9);
    EXPECT_EQ(m_listener.audio.Texts[0], u"hi");
}

}

namespace {

// The database writes its texts into its record's own: a frame whose text is
// no longer than before reuses the storage (a frame allocates nothing).
TEST_F(ZazizivDisplayDB, TextsAreWrittenInPlace)
{
    OpenGate();
    Send(0x3180, { 100, 0x30, 0, 0, 0, 1, 16, 0 });
    Send(0x318E, { 0xE0, 0x20, 0, 0, 0, 0, 0, 0 });
    // A reference to the database's own record, so later messages show through it. The listener's
    // copy has storage of its own and could not prove reuse.
    const VuvazidAudioInfo& audio = m_db.GetAudioInfo();
    ASSERT_EQ(audio.MessageText, u"Loading Disc 3");
    ASSERT_EQ(audio.PhoneText, u"통화 연결중 ...");
    SendRecord({ 0xF1, 0x14, 0, 10, 0, 3, 0, 0, 1, 0, 2, 0, 8, 'T', 'R', 'A', 'C', 'K', ' ', '0', '1' });
    ASSERT_EQ(audio.Texts[0], u"TRACK 01");
    // The addresses are taken once the longer texts are in place. The second round brings 12
    // characters after 14, 7 after 10 and 8 after 8, so no text needs more room.
    const char16_t* message = audio.MessageText.data();
    const char16_t* phone = audio.PhoneText.data();
    const char16_t* text = audio.Texts[0].data();

    Send(0x3180, { 100, 0x40, 0, 0, 0, 2, 16, 0 });
    Send(0x318E, { 0xE0, 0x40, 0, 0, 0, 0, 0, 0 });
    SendRecord({ 0xF1, 0x14, 0, 10, 0, 3, 0, 0, 1, 0, 2, 0, 8, 'T', 'R', 'A', 'C', 'K', ' ', '0', '2' });
    EXPECT_EQ(audio.MessageText, u"Eject Disc 4");
    EXPECT_EQ(audio.PhoneText, u"통화중 ...");
    EXPECT_EQ(audio.Texts[0], u"TRACK 02");
    // The comparisons above prove that new text arrived. Equal addresses then prove that it was
    // written into the old storage.
    EXPECT_EQ(audio.MessageText.data(), message);
    EXPECT_EQ(audio.PhoneText.data(), phone);
    EXPECT_EQ(audio.Texts[0].data(), text);
}

}
