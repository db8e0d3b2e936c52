// KAZNOK7's 0x3480 records: display texts behind their kind's numbers, a
// phone name, phone name lists in pieces, fields of other kinds and fields
// longer than the record; and a record assembled from frames.
#include "KAZNOK7/Main/Early/K7TextParse.h"
#include "CECommonFiles/Decode/MultiFrameAssembly.h"

#include "tests/KAZNOK7/Early/TextParseFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

using K7TextParse = velka::test::TextParseFixture<&early::ParseK7Text>;

TEST_F(K7TextParse, DisplayTextsBehindTheirNumbers)
{
    // The kind's bytes come low first (0x45, 0x90 gives 0x9045), the two numbers behind it high
    // byte first (0x01, 0x02 gives 0x0102). A field is a kind, a byte count and its text: 0x00
    // fills slot 1 with one byte per character, 0x50 fills slot 0 with two, low byte first, so
    // 0x00, 0xAC is U+AC00.
    Parse({ 0x45, 0x90, 0x01, 0x02, 0x03, 0x04, 0x00, 2, 'h', 'i', 0x50, 4, 0x00, 0xAC, 'B', 0 });
    EXPECT_EQ(state->textKind, 0x9045);
    EXPECT_EQ(state->ipodNumber, 0x0102);
    EXPECT_EQ(state->textNumber, 0x0304);
    EXPECT_EQ(state->displayTextCount, 2);
    EXPECT_EQ(Display(1), u"hi");
    EXPECT_EQ(Display(0), u"가B");

    Parse({ 0x23, 0x83, 0x00, 0x07, 0x11, 2, 'x', 0, 0x40, 1, 'y' });
    EXPECT_EQ(state->mediaNumber, 7);
    EXPECT_EQ(Display(1), u"x");
    EXPECT_EQ(Display(0), u"y");

    // The state lives as long as the test, so slot 0 still holds the y of the parse before.
    Parse({ 0x33, 0xA0, 0x00, 0x09, 0x00, 1, 'u' });
    EXPECT_EQ(state->usbNumber, 9);
    EXPECT_EQ(Display(1), u"u");
    EXPECT_EQ(Display(0), u"y") << "no second field: slot 0 keeps its text";
}

TEST_F(K7TextParse, AFieldOfAnotherKindIsNotSkipped)
{
    // The first field's kind 0x20 is not taken: the second field is read
    // from where its text begins (0x40, 1, 'z').
    Parse({ 0xB1, 0x80, 0x20, 3, 0x40, 1, 'z' });
    // The count is 2 although the field of kind 0x20 stored nothing and slot 1 stayed empty.
    EXPECT_EQ(state->displayTextCount, 2);
    EXPECT_EQ(Display(0), u"z");
    EXPECT_EQ(Display(1), u"");
}

TEST_F(K7TextParse, AFieldLongerThanTheRecordIsCut)
{
    // The count byte asks for 255 bytes while three follow it; the text ends with the record.
    Parse({ 0xB1, 0x80, 0x00, 0xFF, 'c', 'u', 't' });
    EXPECT_EQ(Display(1), u"cut");
}

TEST_F(K7TextParse, PhoneNames)
{
    Parse({ 0x81, 0x56, 0x10, 4, 'A', 0, 'B', 0 });
    EXPECT_EQ(state->phoneTextCount, 1);
    EXPECT_EQ(Phone(0), u"AB");

    // A refused kind still resets the count to 0, but leaves the old text in its slot. Readers
    // have to go by the count.
    Parse({ 0x81, 0x56, 0x33, 1, 'C' });
    EXPECT_EQ(state->phoneTextCount, 0) << "another kind stores nothing";
    EXPECT_EQ(Phone(0), u"AB");

    struct Case {
        int mode;
        int bytes;
        int count;
    };
    // In mode 0 a list is cut into pieces of 16 bytes and an incomplete piece does not count: 40
    // bytes give 2, 15 give 0. 250 bytes would make 15 pieces, but the count stops at 8.
    for (const Case& c : { Case { 0, 40, 2 }, Case { 0, 250, 8 }, Case { 1, 40, 1 }, Case { 0, 15, 0 } }) {
        Bytes record { 0x8A, 0x54, static_cast<BYTE>(c.mode), 0x00, static_cast<BYTE>(c.bytes) };
        for (int i = 0; i < c.bytes; ++i)
            record.push_back(static_cast<BYTE>('a' + i / 16));
        Parse(record);
        EXPECT_EQ(state->phoneTextCount, c.count) << c.bytes << " bytes, mode " << c.mode;
    }
    // The last case stored no piece, so slot 0 still holds the 40 characters of the mode 1 case
    // before it.
    EXPECT_EQ(Phone(0).size(), 40u) << "mode 1: the whole text";
}

TEST_F(K7TextParse, ARecordAssembledFromFrames)
{
    MultiFrameBuffer buffer;
    // The total of 13 is six bytes from the first frame and seven from the next. The text abc is
    // split between them, so a parse before the second frame would miss its c.
    const std::vector<Bytes> frames { { 0x10, 13, 0xB1, 0x80, 0x00, 3, 'a', 'b' },
        { 0x21, 'c', 0x40, 2, 'd', 'e', 0, 0 } };
    int parsed = 0;
    for (const Bytes& frame : frames)
        AssembleMultiFrame(
            buffer, frame.data(),
            [this] {
                state->displayTextCount = 0;
                state->phoneTextCount = 0;
            },
            [&](const BYTE* data, int length) {
                early::ParseK7Text(data, length, *state);
                ++parsed;
                return EMultiFrameRecord::Taken;
            });
    EXPECT_EQ(parsed, 1);
    EXPECT_EQ(Display(1), u"abc");
    EXPECT_EQ(Display(0), u"de");
}

}
