// KAZNOYFS's 0x3480 records: the text number, two phone fields where a wide
// second replaces the first, the one-field kinds and their positions.
#include "KAZNOYFS/Main/YFSTextParse.h"

#include "tests/KAZNOK7/Early/TextParseFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

using YFSTextParse = velka::test::TextParseFixture<&early::ParseYFSText>;

TEST_F(YFSTextParse, DisplayTextsBehindTheTextNumber)
{
    Parse({ 0x23, 0x83, 0xEE, 0xEE, 0x01, 0x02, 0x00, 2, 'h', 'i', 0x51, 2, 'B', 0 });
    EXPECT_EQ(state->textNumber, 0x0102);
    EXPECT_EQ(state->displayTextCount, 2);
    EXPECT_EQ(Display(1), u"hi");
    EXPECT_EQ(Display(0), u"B");
    EXPECT_EQ(state->mediaNumber, 0) << "the number is the text's, whatever the kind";
}

TEST_F(YFSTextParse, PhoneFields)
{
    struct Case {
        const char* what;
        Bytes record;
        int count;
        std::u16string first;
    };
    const Case cases[] = {
        { "two multibyte", { 0x8A, 0x54, 0x00, 1, 'a', 0x00, 1, 'b' }, 2, u"a" },
        { "a wide second replaces the first", { 0x8A, 0x54, 0x00, 1, 'a', 0x10, 2, 'w', 0 }, 1, u"w" },
        { "an unknown first is not skipped", { 0x8A, 0x54, 0x33, 5, 0x00, 1, 'c' }, 1, u"c" },
        { "0x5692 from byte 3", { 0x92, 0x56, 0x00, 0x00, 2, 'o', 'k' }, 1, u"ok" },
        { "0x5681 from byte 2", { 0x81, 0x56, 0x11, 2, 'n', 0 }, 1, u"n" },
        { "a field past the record", { 0x81, 0x56, 0x00, 0x80, 'x' }, 1, u"x" },
    };
    for (const Case& c : cases) {
        Parse(c.record);
        EXPECT_EQ(state->phoneTextCount, c.count) << c.what;
        EXPECT_EQ(Phone(0), c.first) << c.what;
    }
}

}
