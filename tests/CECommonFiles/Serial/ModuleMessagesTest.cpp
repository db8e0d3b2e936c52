// The reads every family shares: the identity of 0x2009, versions in tenths
// and little-endian numbers, short payloads included.
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "platform/Text.h"
#include "tests/support/CECommonFilesTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using velka::test::Bytes;

TEST(ModuleIdentity, ReadsEveryField)
{
    // The layout these expectations pin down: maker, product, module type as two bytes with the
    // low one first, variant, vehicle as two bytes likewise, version. So 0x11 0x00 reads as 17 and
    // 0x3D 0x00 as 61.
    const Bytes payload { 4, 1, 0x11, 0x00, 'A', 0x3D, 0x00, 12 };
    const std::optional<ModuleIdFields> identity = ReadModuleIdentity(payload, kProfileK72013);
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->maker, 4);
    EXPECT_EQ(identity->product, 1);
    EXPECT_EQ(identity->moduleType, 17);
    EXPECT_EQ(identity->variant, 'A');
    EXPECT_EQ(identity->vehicle, 61);
    EXPECT_EQ(identity->version, 12);
    EXPECT_FALSE(identity->secondVersion) << "eight bytes carry no second version";
}

TEST(ModuleIdentity, SecondVersionWhenANinthByteCame)
{
    // Byte nine, 3, becomes the second version. The tenth, 0xEE, belongs to no field and must not
    // make the read fail.
    const Bytes payload { 4, 1, 17, 0, 'A', 5, 0, 25, 3, 0xEE };
    const auto identity = ReadModuleIdentity(payload, kProfileK72013);
    ASSERT_TRUE(identity);
    ASSERT_TRUE(identity->secondVersion);
    EXPECT_EQ(*identity->secondVersion, 3);
}

TEST(ModuleIdentity, RefusesShortAndForeignIdentities)
{
    // Every field value here is within the tables, so in the loop below only the missing bytes can
    // cause the refusal, at each length from 0 to 7.
    const Bytes whole { 4, 1, 17, 0, 'A', 5, 0, 25 };
    for (std::size_t length = 0; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(ReadModuleIdentity(cut, kProfileK72013));
    }
    EXPECT_FALSE(ReadModuleIdentity({}, kProfileK72013));

    struct Case {
        const char* what;
        Bytes payload;
        DeviceTableProfile tables;
        bool accepted;
    };
    // The high-byte rows keep a valid low byte: 17, 1 is 273 and 5, 1 is 261, and a read that
    // dropped the high byte would accept both as 17 and 5. The two vehicle 61 rows share one
    // payload, so the limit has to come from the profile passed in.
    const Case cases[] = {
        { "maker 27, the last row", { 27, 1, 17, 0, 'A', 5, 0, 25 }, kProfileK72013, true },
        { "maker 28", { 28, 1, 17, 0, 'A', 5, 0, 25 }, kProfileK72013, false },
        { "module type past the vehicles", { 4, 1, 62, 0, 'A', 5, 0, 25 }, kProfileK72013, false },
        { "module type's high byte", { 4, 1, 17, 1, 'A', 5, 0, 25 }, kProfileK72013, false },
        { "vehicle 61, the last row", { 4, 1, 17, 0, 'A', 61, 0, 25 }, kProfileK72013, true },
        { "vehicle 61 in a 58-row table", { 4, 1, 17, 0, 'A', 61, 0, 25 }, kProfileHGGRD2013, false },
        { "vehicle's high byte", { 4, 1, 17, 0, 'A', 5, 1, 25 }, kProfileK72013, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadModuleIdentity(c.payload, c.tables).has_value(), c.accepted);
    }
}

TEST(ModuleTenths, AsPrintfShowsThem)
{
    // All 256 byte values are tried, from 0.0 to 25.5. FormatTenths returns the length without the
    // terminator, so 255 gives 4.
    for (int tenths = 0; tenths <= 255; ++tenths) {
        SCOPED_TRACE(tenths);
        const std::u16string expected = platform::FormatText(u"%.1f", tenths / 10.0);
        EXPECT_EQ(TenthsText(static_cast<BYTE>(tenths)), expected);
        char16_t field[17] {};
        EXPECT_EQ(FormatTenths(field, 17, static_cast<BYTE>(tenths)), static_cast<int>(expected.size()));
        EXPECT_EQ(std::u16string(field), expected);
    }
}

TEST(ModuleTenths, CutToTheField)
{
    // The array is one unit longer than the capacity passed, and the x in that last unit shows any
    // write past it.
    char16_t field[4] = { u'x', u'x', u'x', u'x' };
    // "25.5" needs four units and a terminator. Capacity 3 keeps "25" and the terminator, and -1
    // tells the caller that the text was cut.
    EXPECT_EQ(FormatTenths(field, 3, 255), -1);
    EXPECT_EQ(std::u16string(field), u"25");
    EXPECT_EQ(field[3], u'x') << "nothing written past the capacity";
}

TEST(LittleEndian, LowByteFirst)
{
    // The reads at bytes + 1 start at an odd offset, and the DWORD there ends exactly on the fifth
    // byte. The pointer form is given no length, so the caller must know that enough bytes follow.
    static constexpr BYTE bytes[] = { 0x34, 0x12, 0x78, 0x56, 0xFF };
    EXPECT_EQ(ReadLittleEndian<WORD>(bytes), 0x1234);
    EXPECT_EQ(ReadLittleEndian<WORD>(bytes + 1), 0x7812);
    EXPECT_EQ(ReadLittleEndian<DWORD>(bytes), 0x56781234u);
    EXPECT_EQ(ReadLittleEndian<DWORD>(bytes + 1), 0xFF567812u);
    EXPECT_EQ(ReadLittleEndian<BYTE>(bytes + 4), 0xFF);
    static_assert(ReadLittleEndian<WORD>(std::span<const BYTE>(bytes, 2), 0) == 0x1234, "usable at compile time");
}

TEST(LittleEndian, CheckedFormRefusesWhatIsNotThere)
{
    const Bytes payload { 0x01, 0x02, 0x03 };
    struct Case {
        std::size_t length;
        std::size_t at;
        std::optional<WORD> word;
    };
    // The wrapping row catches a check that adds first: the largest size_t plus 2 is 1, which
    // looks as if it fits in 3 bytes. In the two shorter rows the payload still holds bytes behind
    // the span, so an overread would return a value instead of nullopt.
    const Case cases[] = {
        { 3, 0, 0x0201 },
        { 3, 1, 0x0302 }, // the last two bytes exactly
        { 3, 2, std::nullopt }, // one byte left
        { 3, 3, std::nullopt }, // at the end
        { 3, 4, std::nullopt }, // past the end
        { 3, static_cast<std::size_t>(-1), std::nullopt }, // an offset that wraps
        { 1, 0, std::nullopt },
        { 0, 0, std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes at " << c.at);
        EXPECT_EQ(ReadLittleEndian<WORD>(std::span<const BYTE>(payload.data(), c.length), c.at), c.word);
    }
    // Three bytes are one too few for a DWORD, while the four below fit exactly.
    EXPECT_EQ(ReadLittleEndian<DWORD>(std::span<const BYTE>(payload), 0), std::nullopt);
    const Bytes four { 0x04, 0x03, 0x02, 0x01 };
    EXPECT_EQ(ReadLittleEndian<DWORD>(std::span<const BYTE>(four), 0), 0x01020304u);
}

}
