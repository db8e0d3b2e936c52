// The display-text decoders over both SM profiles: one table of messages,
// each row with what KAZNORSM2013 shows and, where it differs, KAZNORSM.
#include "KAZNOSM2K10/Main/SM2K10DisplayDB.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"
#include "tools/velka-sim/SmDisplayMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using velka::sim::Bytes;
using velka::sim::SmDisplayLine;
using velka::sim::SmDisplayMessage;

// What a test reads back, the same for both layouts.
struct View {
    ESmDisplayRecord last { ESmDisplayRecord::None };
    int kind { 0 }, index { 0 }, type { 0 }, value15 { 0 };
    int cursorLow { 0 }, cursorHigh { 0 };
    // Stays empty for a profile without a second cursor, which lets a row check that the pair is
    // absent and not merely zero.
    std::optional<int> cursor2Low, cursor2High;
    sm::DisplayFlags flags;
    std::u16string texts[sm::kLineCount][sm::kFieldCount];
    WORD icons[sm::kLineCount][sm::kFieldCount][sm::kIconCount] {};
    std::u16string time;
    sm::DisplayText2Info text2;
    sm::DisplayText3Info text3;
    std::u16string Text(int line, int field) const { return texts[line][field]; }
};

// Runs the messages of one row through a single database, in order, and copies the outcome into a
// View. A row can therefore test what an earlier message leaves behind for a later one.
template <class Profile>
View Decode(const std::vector<Bytes>& messages)
{
    CSM2K10DisplayDB<Profile> db; // zeroes the records
    View view;
    for (const Bytes& message : messages)
        view.last = db.ParseDisplayMessage(message.data(), static_cast<int>(message.size()));
    // The records belong to the database, so what a check needs is copied before this function
    // returns.
    const auto& r = db.Records().displayText;
    view.kind = r.Kind;
    view.index = r.Index;
    view.type = r.DisplayType;
    view.value15 = r.Value15;
    view.cursorLow = r.CursorLow;
    view.cursorHigh = r.CursorHigh;
    view.flags = r.Flags;
    for (int line = 0; line < sm::kLineCount; ++line) {
        for (int field = 0; field < sm::kFieldCount; ++field) {
            // Copied one field at a time because the record's layout depends on the profile, while
            // View is the same for both.
            view.texts[line][field] = platform::ReadText(&r.Lines[line].Texts[field]);
            for (int icon = 0; icon < sm::kIconCount; ++icon)
                view.icons[line][field][icon] = r.Lines[line].Icons[field][icon];
        }
    }
    // With if constexpr the branch is discarded for a profile without these fields, so it may name
    // members which that layout does not have.
    if constexpr (Profile::kSecondCursor) {
        view.cursor2Low = r.Cursor2Low;
        view.cursor2High = r.Cursor2High;
        view.time = platform::ReadText(&r.TimeText);
    }
    view.text2 = db.Records().displayText2;
    view.text3 = db.Records().displayText3;
    return view;
}

// Header bytes 2 up to `textAt`, zero but for `set` (byte number, value).
Bytes Header(int textAt, std::initializer_list<std::pair<int, BYTE>> set = {})
{
    // Bytes 0 and 1 are the opcode and the type, so a header up to text at byte 19 is 17 bytes
    // long.
    Bytes header(static_cast<std::size_t>(textAt - 2), 0);
    for (auto [at, value] : set)
        header[static_cast<std::size_t>(at - 2)] = value;
    return header;
}

// The start of the text depends on the type, so each row passes it: 19 for A, 18 for p, 20 for s
// and q, 16 for R. A wrong number would shift the lines against what the decoder reads.
Bytes Message(BYTE opcode, BYTE type, int textAt, std::initializer_list<std::pair<int, BYTE>> set,
    const std::vector<SmDisplayLine>& lines = {})
{
    return SmDisplayMessage(opcode, type, Header(textAt, set), lines);
}

// One line with one field and no icons; the nested braces are the list, the line and the field.
std::vector<SmDisplayLine> OneField(std::u16string text) { return { { { std::move(text), {} } } }; }

using Check = std::function<void(const View&)>;

// One case: the messages go through both profiles, and a second check is given where their results
// differ.
struct Row {
    const char* name;
    std::vector<Bytes> messages;
    Check rsm2013;
    Check rsm = nullptr; // null: the same as rsm2013
};

std::vector<Row> Rows()
{
    // Used by several rows as the earlier message, so that a later one has something to keep or
    // replace. Byte 3 is 2 and byte 8 sets flag A.
    const Bytes radio = Message('%', 'A', 19, { { 3, 2 }, { 8, 0x02 } }, OneField(u"RADIO"));
    return {
        { "A: RADIO with flag A is a radio screen", { radio },
            [](const View& v) {
                EXPECT_EQ(v.last, ESmDisplayRecord::Text);
                EXPECT_EQ(v.kind, 1);
                // The index is byte 3 less one: 2 gives 1 here, as 5 gives 4 and 7 gives 6 in rows
                // below.
                EXPECT_EQ(v.index, 1);
                EXPECT_EQ(+v.flags.FlagA, 1);
                EXPECT_EQ(v.Text(0, 1), u"RADIO"); // 'A' lines start at field 1
                EXPECT_EQ(v.Text(0, 0), u"");
            } },
        { "A: flag A alone gives kind 2, icons to their slots, no more than 2",
            { Message('%', 'A', 19, { { 8, 0x02 } },
                { { { u"X", { 0xF101, 0xF202, 0xF103 } } }, { { u"Y", {} }, { u"Z", {} } } }) },
            [](const View& v) {
                EXPECT_EQ(v.kind, 2);
                // The first two icon codes fill slots 0 and 1; the third, 0xF103, changes neither.
                EXPECT_EQ(v.icons[0][1][0], 0xF101);
                EXPECT_EQ(v.icons[0][1][1], 0xF202);
                EXPECT_EQ(v.Text(0, 1), u"X");
                EXPECT_EQ(v.Text(1, 1), u"Y");
                EXPECT_EQ(v.Text(1, 2), u"Z");
            } },
        { "p: each code is its high byte in decimal",
            { Message('%', 'p', 18, {}, { { { u"\x0500", {} }, { u"\x0C00", {} } } }) },
            [](const View& v) {
                // 0x0500 has the high byte 5 and 0x0C00 the high byte 0x0C, shown as 12.
                EXPECT_EQ(v.Text(0, 0), u"5");
                EXPECT_EQ(v.Text(0, 1), u"12");
            } },
        { "s mode 2: line 1 field 0 as signed nibbles, then field 1",
            { Message('%', 's', 20, { { 16, 0x23 }, { 19, 2 } },
                { { { u"AB", {} } },
                    { { u"\xF302"
                        u"C",
                        {} } },
                    { { u"D", {} } } }) },
            [](const View& v) {
                EXPECT_EQ(v.Text(0, 0), u"AB");
                // The code 0xF302 becomes the text of field 0, its high byte giving -13 and its
                // low byte +2. The C behind it moves on to field 1.
                EXPECT_EQ(v.Text(1, 0), u"-13:+2");
                EXPECT_EQ(v.Text(1, 1), u"C");
                EXPECT_EQ(v.Text(2, 0), u""); // lines 2 and 3 start in field 1
                EXPECT_EQ(v.Text(2, 1), u"D");
                // Byte 16 is 0x23. Each cursor value is a nibble less one, so the low nibble 3
                // gives 2 and the high nibble 2 gives 1.
                EXPECT_EQ(*v.cursor2Low, 2);
                EXPECT_EQ(*v.cursor2High, 1);
            },
            [](const View& v) {
                EXPECT_EQ(v.Text(1, 0), u"-13:+2");
                // This profile has one cursor, so the same byte 16 ends up in the first pair.
                EXPECT_EQ(v.cursorLow, 2);
                EXPECT_FALSE(v.cursor2Low);
            } },
        { "q: '$' sets cursor 1, 1 and keeps the previous flags",
            { Message('%', 'A', 19, { { 8, 0x08 } }),
                Message('%', 'q', 20, { { 3, 5 }, { 16, '$' } }, OneField(u"Q")) },
            [](const View& v) {
                // The code of '$' is 0x24, which the nibble rule would turn into 3 and 1. It is a
                // case of its own, and both values become 1.
                EXPECT_EQ(v.cursorLow, 1);
                EXPECT_EQ(v.cursorHigh, 1);
                // Flag B comes from byte 8 of the A message before; the q message leaves it as it
                // was.
                EXPECT_EQ(+v.flags.FlagB, 1);
                EXPECT_EQ(v.kind, 3);
                EXPECT_EQ(v.index, 4);
                EXPECT_EQ(v.type, 'q');
                EXPECT_EQ(v.Text(0, 0), u"Q");
            } },
        { "x: no routine, the record stays", { radio, Message('%', 'x', 19, { { 3, 9 } }, OneField(u"GONE")) },
            [](const View& v) {
                // The caller learns from None that nothing was decoded. Byte 3 was 9, yet the
                // index stays at the radio message's 1, so the type is looked up before the record
                // is touched.
                EXPECT_EQ(v.last, ESmDisplayRecord::None);
                EXPECT_EQ(v.Text(0, 1), u"RADIO");
                EXPECT_EQ(v.index, 1);
            } },
        { "space after R: cursor -1, -1",
            { Message('%', 'R', 16, { { 3, 4 } }, OneField(u"R")), Message(' ', 0, 14, { { 10, 3 }, { 11, 0x23 } }) },
            [](const View& v) {
                EXPECT_EQ(v.last, ESmDisplayRecord::Text2);
                EXPECT_EQ(v.value15, 3); // R: value 15 is the index
                // Byte 10 is 3 and, like the index, is stored less one.
                EXPECT_EQ(+v.text2.Value15, 2);
                // Byte 11 is 0x23, just as in the next row, but behind an R message it gives no
                // cursor. What the byte means depends on the display type that came before.
                EXPECT_EQ(+v.text2.CursorLow, -1);
                EXPECT_EQ(+v.text2.CursorHigh, -1);
            } },
        { "space after A: cursor from byte 11's nibbles",
            { radio, Message(' ', 0, 14, { { 3, 0x02 }, { 6, 0x85 }, { 7, 9 }, { 11, 0x23 } }) },
            [](const View& v) {
                // Byte 11 is 0x23: 3 - 1 = 2 for the low value and 2 - 1 = 1 for the high one.
                EXPECT_EQ(+v.text2.CursorLow, 2);
                EXPECT_EQ(+v.text2.CursorHigh, 1);
                EXPECT_EQ(+v.text2.Flags.FlagA, 1);
                // Byte 6 is 0x85: its top bit says that a number is present and the rest, 5, is
                // Number2. The number itself, 9, is byte 7.
                EXPECT_EQ(+v.text2.Flags.NumberPresent, 1);
                EXPECT_EQ(+v.text2.Flags.Number, 9);
                EXPECT_EQ(+v.text2.Flags.Number2, 5);
            } },
        { "space after q: '&' is 3 in KAZNORSM2013, 2 in KAZNORSM",
            { Message('%', 'q', 20, { { 16, '&' } }), Message(' ', 0, 14, { { 11, '&' } }) },
            [](const View& v) { EXPECT_EQ(+v.text2.CursorLow, 3); },
            [](const View& v) { EXPECT_EQ(+v.text2.CursorLow, 2); } },
        { "A: codes below 0x20 skipped in KAZNORSM2013, text in KAZNORSM",
            { Message('%', 'A', 19, {},
                OneField(u"A\x0007"
                         u"B")) },
            [](const View& v) { EXPECT_EQ(v.Text(0, 1), u"AB"); },
            [](const View& v) {
                // The literal is in two parts because B is a hex digit and would otherwise be read
                // as part of the escape. The other split literals in this table need it for the
                // same reason.
                EXPECT_EQ(v.Text(0, 1),
                    u"A\x0007"
                    u"B");
            } },
        { "A: FM1 is a radio name in KAZNORSM2013 only",
            { Message('%', 'A', 19, {}, { { { u"", {} }, { u"FM1", {} } } }) },
            [](const View& v) { EXPECT_EQ(v.kind, 1); }, [](const View& v) { EXPECT_EQ(v.kind, 0); } },
        { "s mode 3: the clock", { Message('%', 's', 20, { { 19, 3 } }, { { { u"AB", {} } }, { { u"\x0C1E", {} } } }) },
            [](const View& v) {
                // The code 0x0C1E is an hour and a minute in one character: 0x0C is 12 and 0x1E is
                // 30.
                EXPECT_EQ(v.time, u"12:30");
                EXPECT_EQ(v.Text(0, 0), u"AB");
                EXPECT_EQ(v.Text(1, 0), u""); // a zero at the running index 2
            },
            [](const View& v) {
                // In this profile the first line is also read as clock codes. The character B is
                // 0x0042, so its high byte gives 00 and its low byte 66.
                EXPECT_EQ(v.Text(0, 0), u"00:66"); // 'B' replaced 'A'
                EXPECT_EQ(v.Text(1, 0), u"12:30");
            } },
        { "s: an unknown mode is traced and keeps the lines",
            { radio, Message('%', 's', 20, { { 19, 0x55 } }, OneField(u"NEW")) },
            [](const View& v) {
                // The result is still Text, although the mode 0x55 put no new text into the lines.
                // A caller cannot tell from it that the lines changed.
                EXPECT_EQ(v.last, ESmDisplayRecord::Text);
                EXPECT_EQ(v.Text(0, 1), u"RADIO");
            } },
        { "C: the second cursor pair copies the first",
            { Message('%', 'C', 19, { { 16, 0x23 } },
                OneField(u"\x2701"
                         u"C")) },
            [](const View& v) {
                EXPECT_EQ(v.cursorLow, 2);
                // Byte 16 is 0x23, which gives 2 and 1, and in this profile both pairs receive
                // them.
                EXPECT_EQ(*v.cursor2Low, 2);
                EXPECT_EQ(*v.cursor2High, 1);
                // The code 0x2701 in front of the C is taken out of the text and stored as the
                // field's icon.
                EXPECT_EQ(v.icons[0][0][0], 0x2701);
                EXPECT_EQ(v.Text(0, 0), u"C");
            },
            [](const View& v) {
                EXPECT_EQ(v.cursorLow, 2);
                EXPECT_EQ(v.cursorHigh, 1);
                EXPECT_FALSE(v.cursor2Low);
            } },
        { "c 0x81: extras from bytes 17 to 19",
            { Message('%', 'c', 20, { { 2, 0x81 }, { 17, 0x85 }, { 18, 7 }, { 19, 0x83 } },
                OneField(u"\xE05F"
                         u"c")) },
            [](const View& v) {
                // Byte 17 is 0x85: the top bit sets ExtraPresent and the rest, 5, is Extra2. Byte
                // 18 is Extra itself. Byte 19 is 0x83: the top bit sets Extra2Present and the 3 is
                // stored less one, as 2.
                EXPECT_EQ(+v.flags.ExtraPresent, 1);
                EXPECT_EQ(+v.flags.Extra, 7);
                EXPECT_EQ(+v.flags.Extra2, 5);
                EXPECT_EQ(+v.flags.Extra2Present, 1);
                EXPECT_EQ(+v.flags.Extra3, 2);
                EXPECT_EQ(v.icons[0][0][0], 0xE05F);
                EXPECT_EQ(v.Text(0, 0), u"c");
            } },
        { "a short message reads zeros past its end, never the last one's bytes",
            { Message('%', 'A', 19, { { 8, 0xFF }, { 11, 0x85 }, { 12, 4 }, { 18, 0xFF } }, OneField(u"OLD")),
                Bytes { '%', 'A', 0, 7 } },
            [](const View& v) {
                EXPECT_EQ(v.index, 6);
                // The OLD message had set byte 8 to 0xFF. The four-byte message ends before it, so
                // the flags must come out as 0 and not keep those values.
                EXPECT_EQ(+v.flags.FlagA, 0);
                EXPECT_EQ(+v.flags.FlagH, 0);
                EXPECT_EQ(+v.flags.NumberPresent, 0);
                // A cursor byte read as zero gives 0 - 1 = -1, the same value as no cursor.
                EXPECT_EQ(v.cursorLow, -1);
                EXPECT_EQ(v.Text(0, 1), u"");
            } },
        { "five fills DisplayText3Info", { SmDisplayMessage('5', 'A', { 9, 0, 0, 0 }, { { { u"T3", { 0xF105 } } } }) },
            [](const View& v) {
                EXPECT_EQ(v.last, ESmDisplayRecord::Text3);
                // The header has four bytes here, so the text starts at byte 6. Unlike the lines
                // of a % message of type A, these begin at field 0.
                EXPECT_EQ(+v.text3.Byte1, 'A');
                EXPECT_EQ(+v.text3.Byte2, 9);
                EXPECT_EQ(+v.text3.Lines[0].Icons[0][0], 0xF105);
                EXPECT_EQ(platform::ReadText(&v.text3.Lines[0].Texts[0]), u"T3");
            } },
        { "bang c: cursor from byte 13, the range flag kept",
            { Message(' ', 0, 14, { { 4, 0x20 } }), Message('!', 'c', 19, { { 13, 0x34 }, { 16, 0x82 }, { 17, 3 } }) },
            [](const View& v) {
                // Byte 13 is 0x34: 4 - 1 = 3 and 3 - 1 = 2.
                EXPECT_EQ(+v.text2.CursorLow, 3);
                EXPECT_EQ(+v.text2.CursorHigh, 2);
                // The range flag was set by byte 4 of the space message before. This message
                // writes into the same record and must not clear it.
                EXPECT_EQ(+v.text2.Flags.RangeFlag, 1);
                // Byte 16 is 0x82: the top bit sets ExtraPresent and the 2 is Extra2, while byte
                // 17 is Extra.
                EXPECT_EQ(+v.text2.Flags.ExtraPresent, 1);
                EXPECT_EQ(+v.text2.Flags.Extra, 3);
                EXPECT_EQ(+v.text2.Flags.Extra2, 2);
            } },
    };
}

TEST(SmDisplayText, TableOverBothProfiles)
{
    for (const Row& row : Rows()) {
        // The row and profile names are added to a failure's output, as the checks themselves run
        // inside shared lambdas.
        SCOPED_TRACE(row.name);
        {
            SCOPED_TRACE("KAZNORSM2013");
            row.rsm2013(Decode<KAZNORSM2013Profile>(row.messages));
        }
        {
            // A row without a check of its own for this profile has to pass the one written for
            // KAZNORSM2013.
            SCOPED_TRACE("KAZNORSM");
            (row.rsm ? row.rsm : row.rsm2013)(Decode<KAZNORSMProfile>(row.messages));
        }
    }
}

TEST(SmDisplayText, UnknownPairsAndModesAreTraced)
{
    velka::test::TraceRecorder traces;
    // The second message consists of opcode and type alone, which is enough to find that the pair
    // has no routine.
    Decode<KAZNORSMProfile>({ Message('%', 'x', 19, {}), Bytes { '7', 'A' }, Message('%', 's', 20, { { 19, 0x55 } }) });
    // The trace prints the codes in hexadecimal: % is 25 and x is 78.
    EXPECT_EQ(traces.count("SM2K10_DDB_0121 : Not have a routine : OPCode : 25, Display Type : 78"), 1);
    EXPECT_EQ(traces.count("SM2K10_DDB_0121 : Not have a routine : OPCode : 37, Display Type : 41"), 1);
    EXPECT_EQ(traces.count("SM2K10_DDB_0121 : Display Mode on 0x73 : 55"), 1);
}

}
