/*
 * Tests text conversion and storage: code page 949 bytes to UTF-16 and on to UTF-8, a Win32-style
 * MultiByteToWideChar, printf-like formatting into UTF-16, and text held in fixed-capacity fields
 * of char16_t. The conversion tests pin where replacement characters appear and that bytes after a
 * bad sequence survive. The field tests lay text into raw bytes at odd offsets or put guard units
 * behind it, so that a write past the capacity or a reliance on alignment shows up. Several tests
 * walk a table of cases, and the later field tests check one function against the result of two
 * others.
 */
#include "platform/Text.h"
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Cp949ToUtf16;
using platform::Utf16ToUtf8;

// Goes through UTF-16 so that expectations can be plain UTF-8 literals. EF BF BD in them is
// U+FFFD, the replacement character.
std::string Cp949(std::string_view bytes) { return Utf16ToUtf8(Cp949ToUtf16(bytes)); }

TEST(Cp949, Conversions)
{
    struct Case {
        const char* name;
        // A std::string and not a pointer, so that the row with a zero inside keeps its length of
        // 3; a pointer would end the text after the A.
        std::string bytes;
        std::string utf8;
    };
    const Case cases[] = {
        { "maker name", "\xB3\xAA\xB8\xA3\xC0\xA2", "나르웬" },
        { "ascii", "K7 2013", "K7 2013" },
        { "mixed", "NW-\xC6\xF7\xC5\xCD!", "NW-포터!" },
        { "extended (UHC) syllable", "\x81\x41", "갂" },
        { "cut lead at the end", "AB\xB3", "AB\xEF\xBF\xBD" },
        { "lead then ascii keeps the ascii", "\xB3!", "\xEF\xBF\xBD!" },
        { "lone 0x80", "\x80X", "\xEF\xBF\xBDX" },
        { "lone 0xFF", "\xFF", "\xEF\xBF\xBD" },
        { "unmapped pair is one replacement", "\xC9\xA1Z", "\xEF\xBF\xBDZ" },
        // glibc consumes this pair before it refuses it; what follows stays.
        { "pair refused after it was read", "\xA2\xE8!", "\xEF\xBF\xBD!" },
        { "refused pair between syllables", "\xB0\xA1\xA2\xE8\xB0\xA1", "가\xEF\xBF\xBD가" },
        { "refused pair at the end", "\xA2\xE8", "\xEF\xBF\xBD" },
        { "embedded zero", std::string("A\0B", 3), std::string("A\0B", 3) },
        { "empty", "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp949(c.bytes), c.utf8) << c.name;
}

TEST(Cp949, NoPairSwallowsTheByteAfterIt)
{
    // '!' is never a trail byte, so it must come through after any two bytes.
    for (int first = 0; first < 256; ++first) {
        // Runs all 65536 pairs, valid or not. A pair may become one or more units, so only the end
        // of the text is checked and not its length.
        for (int second = 0; second < 256; ++second) {
            // The array has no terminator, which is why the view below is given its length of 3.
            const char bytes[] = { static_cast<char>(first), static_cast<char>(second), '!' };
            const std::u16string text = Cp949ToUtf16(std::string_view(bytes, 3));
            // Must come before back(), which is undefined on an empty string.
            ASSERT_FALSE(text.empty());
            ASSERT_EQ(text.back(), u'!') << std::hex << first << " " << second;
            // With a zero second, the text has to end in U+0000 and '!': a lead byte in front may
            // turn into a replacement but must not take the zero with it.
            if (second == 0) { // nor is a zero byte
                ASSERT_EQ(text[text.size() - 2], u'\0') << std::hex << first;
            }
        }
    }
}

TEST(Cp949, LongInputCrossesTheConverterBuffer)
{
    std::string bytes;
    std::string expected;
    // Makes 4000 bytes of input, 2000 UTF-16 units and 6000 bytes of UTF-8. A syllable lost,
    // doubled or split where one chunk ends and the next starts would change the result.
    for (int i = 0; i < 2000; ++i) {
        bytes += "\xB3\xAA";
        expected += "나";
    }
    bytes += "\xB3"; // and ends cut
    expected += "\xEF\xBF\xBD";
    EXPECT_EQ(Cp949(bytes), expected);
}

TEST(Cp949, ThreadsEachHaveTheirConverter)
{
    std::vector<std::thread> threads;
    // Each thread writes only its own element, and separate bools in an array are separate memory
    // locations, so no lock is needed.
    std::array<bool, 4> ok {};
    for (std::size_t t = 0; t < ok.size(); ++t) {
        // The index is captured by value because the loop goes on changing it while the thread
        // runs.
        threads.emplace_back([&ok, t] {
            bool good = true;
            for (int i = 0; i < 500; ++i)
                good = good && Cp949("\xB3\xAA\xB8\xA3\xC0\xA2") == "나르웬";
            ok[t] = good;
        });
    }
    // The joins also order the writes to ok before the reads below.
    for (auto& thread : threads)
        thread.join();
    for (bool good : ok)
        EXPECT_TRUE(good);
}

TEST(MultiByteToWideChar, Forms)
{
    // Three two-byte syllables: 6 bytes give 3 units, and 4 when the terminator is included.
    const char* source = "\xB3\xAA\xB8\xA3\xC0\xA2";
    // -1: the terminator is converted and counted.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, source, -1, nullptr, 0), 4);
    // With an explicit length no terminator is added to the count, and conversion stops at that
    // many bytes: 2 bytes are the first syllable alone.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, source, 6, nullptr, 0), 3);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, source, 2, nullptr, 0), 1);

    std::array<char16_t, 6> out;
    out.fill(u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, source, -1, out.data(), 4), 4);
    EXPECT_EQ(std::u16string(out.data()), u"나르웬");
    // The buffer has 6 units but the call was told 4, so the fifth must still hold the fill.
    EXPECT_EQ(out[4], u'#');

    out.fill(u'#');
    // Four units are needed and three offered: the call fails as a whole instead of cutting the
    // text.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, source, -1, out.data(), 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(out[0], u'#'); // nothing written

    // The same syllable takes 3 bytes in UTF-8 and 2 in the Korean code page, and gives one unit
    // either way.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xEB\x82\x98", 3, out.data(), 6), 1);
    EXPECT_EQ(out[0], u'나');
    EXPECT_EQ(MultiByteToWideChar(CP_KOREAN, 0, "\xB3\xAA", 2, out.data(), 6), 1);
    EXPECT_EQ(out[0], u'나');

    // A module name of six bytes ending in a pair the converter refuses: the
    // terminator still comes out last.
    const char* badName = "\xB0\xA1\x15\x14\xA2\xE8";
    // Five units: one syllable from B0 A1, the two control bytes as they are, one replacement for
    // A2 E8, and the terminator.
    ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, badName, -1, nullptr, 0), 5);
    out.fill(u'#');
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, badName, -1, out.data(), 5), 5);
    // Both strings are built with a length of 5 so that the terminator is compared too.
    EXPECT_EQ(std::u16string(out.data(), 5), std::u16string(u"\uAC00\x15\x14\uFFFD\0", 5));
}

TEST(MultiByteToWideChar, BadArguments)
{
    char16_t out[4];
    // Each row spoils one argument and leaves the others valid, so a failure points at one check.
    // Of the negative source lengths only -1 has a meaning; -2 is refused.
    struct Case {
        UINT codePage;
        const char* src;
        int srcLength;
        char16_t* dst;
        int dstLength;
    };
    const Case cases[] = {
        { 1252, "A", 1, out, 4 },
        { CP_ACP, nullptr, 1, out, 4 },
        { CP_ACP, "A", 0, out, 4 },
        { CP_ACP, "A", -2, out, 4 },
        { CP_ACP, "A", 1, nullptr, 4 },
        { CP_ACP, "A", 1, out, -1 },
    };
    for (const Case& c : cases) {
        // Cleared for each row, or the code left by the row before would satisfy the check.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(c.codePage, 0, c.src, c.srcLength, c.dst, c.dstLength), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(FormatText, Conversions)
{
    using platform::FormatText;
    EXPECT_EQ(FormatText(u"%s-%02d-%s-%s", u"NW", 1, u"CAN", u"K73"), u"NW-01-CAN-K73");
    EXPECT_EQ(FormatText(u"%s%02d-%s-%c", u"NW", 1, u"K73", 'A'), u"NW01-K73-A");
    EXPECT_EQ(FormatText(u"%.1f", 12 / 10.0), u"1.2");
    EXPECT_EQ(FormatText(u"%.1f", 0 / 10.0), u"0.0");
    EXPECT_EQ(FormatText(u"%.1f", 25.5), u"25.5");
    EXPECT_EQ(FormatText(u"%.1f", -99.0), u"-99.0");
    EXPECT_EQ(FormatText(u"%f", 1.5), u"1.500000");
    EXPECT_EQ(FormatText(u"%d.%d", 25 / 10, 25 % 10), u"2.5");
    // Written as a subtraction because 2147483648 does not fit an int, and %d takes an int.
    EXPECT_EQ(FormatText(u"%d", -2147483647 - 1), u"-2147483648");
    EXPECT_EQ(FormatText(u"%u %x %X %04X", 4000000000u, 255u, 255u, 0x7Eu), u"4000000000 ff FF 007E");
    // The hh length keeps only the low byte: 0x1FF becomes 0xFF, which is 255.
    EXPECT_EQ(FormatText(u"%ld %lld %hhu", 7L, -8LL, 0x1FFu), u"7 -8 255");
    EXPECT_EQ(FormatText(u"[%5s][%-5s][%.2s]", u"ab", u"ab", u"abc"), u"[   ab][ab   ][ab]");
    // The sign counts towards the width: -42 in five places is -0042, with the zeros after the
    // sign.
    EXPECT_EQ(FormatText(u"[%+d][% d][%05d][%-4d]", 3, 3, -42, 7), u"[+3][ 3][-0042][7   ]");
    // %S and %hs take narrow text, %s and %ls take UTF-16, and a null pointer prints as (null).
    EXPECT_EQ(FormatText(u"%S/%s/%hs/%ls", "나", nullptr, "COM", u"4:"), u"나/(null)/COM/4:");
    // An unknown conversion is copied out as it stands and takes no argument.
    EXPECT_EQ(FormatText(u"100%% %q"), u"100% %q");
    EXPECT_EQ(FormatText(u"%s\\%s.proc", u"/opt/velka", u"Tavrin"), u"/opt/velka\\Tavrin.proc");
}

TEST(FixedFields, CopyAlwaysTerminates)
{
    struct Case {
        std::u16string text;
        // Counts the terminator: a capacity of 8 holds 7 units, so the nine units of 12:34:567 are
        // cut to 12:34:5.
        std::size_t capacity;
        std::u16string stored;
    };
    const Case cases[] = {
        { u"0:00:00", 8, u"0:00:00" },
        { u"12:34:567", 8, u"12:34:5" },
        { u"", 4, u"" },
        { u"a\U0001F600", 3, u"a" }, // the pair would not fit with its terminator
        { u"a\U0001F600", 4, u"a\U0001F600" },
    };
    for (const Case& c : cases) {
        std::vector<char16_t> field(c.capacity + 1, u'#'); // one guard unit
        // The return value is the number of units stored, without the terminator. For the row with
        // capacity 3 it is 1: two units are free for text, and the pair would need both after the
        // a.
        EXPECT_EQ(platform::CopyText(field.data(), c.capacity, c.text), c.stored.size());
        EXPECT_EQ(platform::ReadText(field.data(), c.capacity), c.stored);
        for (std::size_t i = c.stored.size(); i < c.capacity; ++i)
            EXPECT_EQ(field[i], 0) << "zero fill at " << i;
        EXPECT_EQ(field[c.capacity], u'#') << "guard";
    }
    char16_t none[1] = { u'#' };
    // With no capacity there is no room even for a terminator, so nothing may be written.
    EXPECT_EQ(platform::CopyText(none, 0, u"x"), 0u);
    EXPECT_EQ(none[0], u'#');
}

TEST(FixedFields, UnalignedField)
{
    // A text field at an odd address, as in a packed record.
    alignas(4) std::array<unsigned char, 1 + 2 * 17> storage {};
    // One byte past a 4-aligned start, so the field's 17 units all lie at odd addresses.
    void* field = storage.data() + 1;
    EXPECT_EQ(platform::FormatTextTo(static_cast<char16_t*>(field), 17, u"%.1f", 1.2), 3);
    EXPECT_EQ(platform::ReadText(field, 17), u"1.2");
    EXPECT_EQ(storage[1], '1');
    // Text that does not fit returns -1, yet the field keeps the cut text with its terminator: 3
    // units of the 4 offered.
    EXPECT_EQ(platform::FormatTextTo(static_cast<char16_t*>(field), 4, u"%s", u"too long"), -1);
    EXPECT_EQ(platform::ReadText(field, 17), u"too");
}

}

// Field to field without a string between: as CopyText of ReadText, and as
// comparing what ReadText gives, on unaligned fields.
TEST(FixedFields, FieldToFieldAsThroughAString)
{
    struct Case {
        std::u16string source; // laid into a field of `sourceCapacity`, unterminated when it fills it
        std::size_t sourceCapacity;
        std::size_t capacity;
    };
    const Case cases[] = {
        { u"0:00:00", 8, 8 },
        { u"12:34:567", 9, 8 },
        { u"", 4, 4 },
        { u"a\U0001F600", 3, 3 }, // the pair would not fit with its terminator
        { u"a\U0001F600b", 4, 4 },
        { u"full field", 10, 16 },
        { u"anything", 8, 1 },
    };
    for (const Case& c : cases) {
        alignas(4) std::array<unsigned char, 1 + 2 * 32> from {};
        alignas(4) std::array<unsigned char, 1 + 2 * 32> direct {};
        alignas(4) std::array<unsigned char, 1 + 2 * 32> through {};
        // The fill lets the whole arrays be compared below, including the byte before the field
        // and those past its capacity.
        direct.fill(0x23);
        through.fill(0x23);
        std::memcpy(from.data() + 1, c.source.data(), c.source.size() * 2);
        // Reading stops at a terminator or at the capacity, so a source that fills its field needs
        // no terminator.
        const std::u16string read = platform::ReadText(from.data() + 1, c.sourceCapacity);
        EXPECT_EQ(platform::CopyFieldText(direct.data() + 1, c.capacity, from.data() + 1, c.sourceCapacity),
            platform::CopyText(through.data() + 1, c.capacity, read))
            << platform::Utf16ToUtf8(c.source);
        EXPECT_EQ(direct, through) << platform::Utf16ToUtf8(c.source);
    }

    const auto same = [](std::u16string_view a, std::u16string_view b, std::size_t capacity) {
        alignas(4) std::array<unsigned char, 1 + 2 * 16> x {};
        // Starts 3 bytes in where x starts 1 in, so the two fields differ in alignment as well as
        // being odd.
        alignas(4) std::array<unsigned char, 3 + 2 * 16> y {};
        x.fill(0x5A); // past the terminator anything may follow
        std::memcpy(x.data() + 1, a.data(), a.size() * 2);
        // Two zero bytes make one terminating unit. Only x has garbage behind it; y is zero there,
        // so a comparison running past the terminator would find a difference.
        x[1 + a.size() * 2] = x[2 + a.size() * 2] = 0;
        std::memcpy(y.data() + 3, b.data(), b.size() * 2);
        const bool result = platform::SameText(x.data() + 1, y.data() + 3, capacity);
        EXPECT_EQ(result, platform::ReadText(x.data() + 1, capacity) == platform::ReadText(y.data() + 3, capacity))
            << platform::Utf16ToUtf8(a) << " / " << platform::Utf16ToUtf8(b);
        return result;
    };
    EXPECT_TRUE(same(u"98.10", u"98.10", 8));
    EXPECT_FALSE(same(u"98.10", u"107.70", 8));
    EXPECT_FALSE(same(u"98.1", u"98.10", 8));
    EXPECT_TRUE(same(u"", u"", 8));
    EXPECT_TRUE(same(u"abcdefgh", u"abcdefgX", 7)); // read within the field only
    // A field of no capacity holds no text, so any two are equal.
    EXPECT_TRUE(same(u"abc", u"abd", 0));
    // A null field counts as empty text: equal to an empty one, different from "a".
    EXPECT_TRUE(platform::SameText(nullptr, u"", 4));
    EXPECT_FALSE(platform::SameText(u"a", nullptr, 4));
}
