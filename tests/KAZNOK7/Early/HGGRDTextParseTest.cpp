// KAZNOHGGRD's 0x3480 records: attributes pick the encoding and are kept for
// display texts; a second field without bit 0x40 leaves its text; phone
// names whole or in traced pieces.
#include "KAZNOK7/Main/Early/HGGRDTextParse.h"
#include "tests/support/TestSupport.h"

#include "tests/KAZNOK7/Early/TextParseFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using velka::test::TraceRecorder;

using HGGRDTextParse = velka::test::TextParseFixture<&early::ParseHGGRDText>;

TEST_F(HGGRDTextParse, DisplayFieldsByAttribute)
{
    Parse({ 0x45, 0x90, 0x01, 0x02, 0x03, 0x04, 0x12, 2, 'A', 0, 0x53, 2, 'B', 0 });
    EXPECT_EQ(state->ipodNumber, 0x0102);
    EXPECT_EQ(state->textNumber, 0x0304);
    EXPECT_EQ(state->displayTextCount, 2);
    EXPECT_EQ(Display(1), u"A");
    EXPECT_EQ(state->displayAttributes[1], 2);
    EXPECT_EQ(Display(0), u"B");
    EXPECT_EQ(state->displayAttributes[0], 3);

    Parse({ 0xB1, 0x80, 0x01, 1, 'x', 0x41, 1, 'y' });
    EXPECT_EQ(Display(1), u"x");
    EXPECT_EQ(Display(0), u"y") << "0x40 alone: multibyte";
    EXPECT_EQ(state->displayAttributes[0], 1);

    Parse({ 0xB1, 0x80, 0x01, 1, 'z', 0x12, 1, 'w' });
    EXPECT_EQ(Display(1), u"z");
    EXPECT_EQ(Display(0), u"y") << "no 0x40: the text stays";
    // The attribute is updated even though the text is not: 0x12 gives 2, next to the "y" left by
    // the record before.
    EXPECT_EQ(state->displayAttributes[0], 2);
}

TEST_F(HGGRDTextParse, PhoneNames)
{
    TraceRecorder traces;
    Parse({ 0x81, 0x56, 0x10, 4, 'N', 0, 'M', 0 });
    EXPECT_EQ(state->phoneTextCount, 1);
    EXPECT_EQ(Phone(0), u"NM");

    // The 40 must match the bytes appended below. They make two pieces of 16, and the last 8 are
    // dropped.
    Bytes list { 0x8A, 0x54, 0, 0x00, 40 };
    for (int i = 0; i < 40; ++i)
        list.push_back(static_cast<BYTE>('a' + i / 16));
    Parse(list);
    EXPECT_EQ(state->phoneTextCount, 2);
    EXPECT_EQ(Phone(1), std::u16string(16, u'b'));
    EXPECT_EQ(traces.count("K7DSMT_BLUETOOTH KSC DATA 1 (1) => |bbbbbbbbbbbbbbbb|"), 1);

    // The 1 before the header keeps the name whole, and the count falls from 2 back to 1.
    Parse({ 0x92, 0x56, 1, 0x00, 3, 'o', 'n', 'e' });
    EXPECT_EQ(state->phoneTextCount, 1);
    EXPECT_EQ(Phone(0), u"one");
    EXPECT_EQ(traces.count("K7DSMT_BLUETOOTH KSC DATA 1 (0) => |one|"), 1);
    for (const auto& attribute : state->phoneAttributes)
        EXPECT_EQ(attribute, 0) << "phone attributes stay 0";
}

}
