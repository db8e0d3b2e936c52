// CStrConvW2W: an owned copy of a wide text, from a text or from the head
// unit's little-endian bytes (odd counts, zeros inside, any alignment).
#include "CECommonFiles/StringConvert/StrConvW2W.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StrConvW2W, CopiesAText)
{
    const char16_t text[] = u"가나 ok";
    const CStrConvW2W copy(text);
    EXPECT_NE(copy.GetString(), text);
    EXPECT_EQ(std::u16string(copy.GetString()), u"가나 ok");
    EXPECT_EQ(std::u16string(CStrConvW2W(u"").GetString()), u"");
}

TEST(StrConvW2W, ReadsLittleEndianBytes)
{
    struct Case {
        std::vector<BYTE> bytes;
        std::u16string text;
    };
    const Case cases[] = {
        { { 0x00, 0xAC, 0x41, 0x00 }, u"가A" },
        { { 0x41, 0x00, 0x42 }, u"AB" }, // the odd byte is the last unit
        { { 0x41, 0x00, 0x00, 0x00, 0x42, 0x00 }, u"A" }, // up to the first zero unit
        { { 0x3D, 0xD8, 0x00, 0xDC }, u"\U0001F400" },
        { {}, u"" },
    };
    for (const Case& c : cases) {
        // One byte in front, so the text starts at an odd address.
        std::vector<BYTE> shifted { 0xEE };
        shifted.insert(shifted.end(), c.bytes.begin(), c.bytes.end());
        const CStrConvW2W copy(shifted.data() + 1, static_cast<int>(c.bytes.size()));
        EXPECT_EQ(std::u16string(copy.GetString()), c.text);
    }
}

}
