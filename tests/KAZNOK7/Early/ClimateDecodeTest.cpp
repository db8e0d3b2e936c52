// The earlier libraries' climate values: set points with LO/HI and kept
// sides, the outside temperature of each library, and the K7 radio text.
#include "KAZNOK7/Main/Early/ClimateDecode.h"
#include "CECommonFiles/Decode/FormatFrequency.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

TEST(EarlyClimate, SetPoints)
{
    struct Case {
        const char* what;
        Bytes data;
        double left;
        double right;
    };
    // Bytes 0 and 2 belong to the left side, 4 and 6 to the right, Celsius first. Celsius is raw *
    // 0.5 + 16 and Fahrenheit raw + 60, so 0x0A gives 21.0 or 70.0. LO and HI come out as -99 and
    // 99, and 0xFF leaves the side as it was.
    const Case cases[] = {
        { "16.0 is LO, 10 * 0.5 + 16", { 0x00, 0xFF, 0xFF, 0xFF, 0x0A, 0xFF, 0xFF, 0xFF }, -99.0, 21.0 },
        { "Fahrenheit overwrites Celsius", { 0x10, 0xFF, 0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, 70.0, 5.0 },
        { "no value keeps both", { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, 1.0, 5.0 },
        { "HI", { 0x21, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1E, 0xFF }, 99.0, 99.0 },
        { "Fahrenheit LO", { 0xFF, 0xFF, 0x02, 0xFF, 0xFF, 0xFF, 0x03, 0xFF }, -99.0, 63.0 },
    };
    for (const Case& c : cases) {
        // The starting values differ from each other and lie below any real set point, so a side
        // that was kept can be told from one that was decoded.
        double left = 1.0;
        double right = 5.0;
        early::DecodeSetPoints(c.data.data(), left, right);
        EXPECT_EQ(left, c.left) << c.what;
        EXPECT_EQ(right, c.right) << c.what;
    }
}

TEST(EarlyClimate, OutsideTemperature)
{
    struct Case {
        BYTE raw;
        int k7;
        int hg;
    };
    // The HGGRD column fits raw / 2 - 41 cut towards zero: 0x51 is 40.5 - 41 = -0.5 and gives 0.
    // K7 agrees except at 0x00 and 0xFF, which it turns into 0.
    for (const Case& c : { Case { 0x00, 0, -41 }, Case { 0x02, -40, -40 }, Case { 0x51, 0, 0 }, Case { 0x54, 1, 1 },
             Case { 0xFD, 85, 85 }, Case { 0xFF, 0, 86 } }) {
        EXPECT_EQ(early::DecodeOutsideTemp(c.raw), c.k7) << int { c.raw };
        EXPECT_EQ(early::DecodeHGGRDOutsideTemp(c.raw), c.hg) << int { c.raw };
    }
    int outside = 0;
    int flag = 0;
    // Byte 0 holds no value, so the temperature comes from byte 2 and the flag is set.
    const Bytes fallback { 0xFF, 0x00, 100, 0, 0, 0, 0, 0 };
    early::DecodeK7OutsideTemp(fallback.data(), outside, flag);
    EXPECT_EQ(outside, 58);
    EXPECT_EQ(flag, 1);
    const Bytes direct { 0x54, 0x00, 100, 0, 0, 0, 0, 0 };
    // The flag still holds 1 from the call before, so the 0 shows that a direct value clears it.
    // Byte 2 is ignored here.
    early::DecodeK7OutsideTemp(direct.data(), outside, flag);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(flag, 0);
}

TEST(EarlyClimate, K7RadioFrequency)
{
    struct Case {
        int band;
        BYTE b1;
        BYTE b2;
        std::u16string text;
    };
    for (const Case& c : { Case { 1, 0x00, 0x80, u"540" }, Case { 1, 0xFF, 0xF0, u"5137" }, Case { 2, 0, 0, u"87.5" },
             Case { 3, 205, 0, u"108.0" }, Case { 4, 1, 0, u"" } }) {
        // The buffer is not initialised, so even band 4, which has no text, must write a
        // terminator. In the FM rows raw 205 gives 87.5 + 205 * 0.1 = 108.0.
        char16_t text[kFrequencyTextLength];
        FormatFrequencyK7Early(c.band, c.b1, c.b2, text);
        EXPECT_EQ(std::u16string(text), c.text) << c.band;
    }
}

}
