// The shared steps of the earlier libraries' 0x3480 texts: fields cut at the
// record's end, multibyte and wide texts into slots, and name pieces.
#include "KAZNOK7/Main/Early/EarlyText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
// Runs the text steps on bare byte vectors, with no link or library involved. The reader walks a
// record field by field, StoreText converts one text into a slot, and StoreNamePieces spreads a
// name over several slots, which this struct supplies zeroed.
struct Slots {
    char16_t slot[early::kSlotCount][early::kSlotUnits] {};
};

TEST(EarlyText, FieldsAreCutAtTheRecordsEnd)
{
    const Bytes record { 0x23, 0x81, 0x01, 0x02, 0x10, 0x04, 'a', 0, 'b', 0, 0x40, 0x7F, 'c', 'u', 't' };
    // Starts at offset 2, behind 0x23, 0x81, so the number is 0x01, 0x02 with the high byte first.
    // A header read leaves the reader at the text, and SkipText must follow before the next
    // header.
    early::CTextRecordReader reader(record.data(), static_cast<int>(record.size()), 2);
    WORD number = 0;
    ASSERT_TRUE(reader.ReadBigEndian16(number));
    EXPECT_EQ(number, 0x0102);
    early::TextField first;
    ASSERT_TRUE(reader.ReadFieldHeader(first));
    EXPECT_EQ(first.kind, 0x10);
    EXPECT_EQ(first.length, 4);
    reader.SkipText(first);
    early::TextField second;
    ASSERT_TRUE(reader.ReadFieldHeader(second));
    EXPECT_EQ(second.kind, 0x40);
    // The length is cut to what is left, so skipping it lands exactly on the end and the reads
    // below fail instead of running past it.
    EXPECT_EQ(second.length, 3) << "0x7F claimed, three bytes left";
    reader.SkipText(second);
    early::TextField none;
    EXPECT_FALSE(reader.ReadFieldHeader(none));
    BYTE byte = 0;
    EXPECT_FALSE(reader.ReadByte(byte));
}

TEST(EarlyText, TextsIntoSlots)
{
    struct Case {
        const char* what;
        Bytes text;
        early::ETextEncoding encoding;
        std::u16string slot;
    };
    const Case cases[] = {
        { "CP949", { 0xB0, 0xA1, 'A' }, early::ETextEncoding::Multibyte, u"가A" },
        { "a cut syllable", { 'A', 0xB0 }, early::ETextEncoding::Multibyte, u"A\uFFFD" },
        { "wide", { 0x00, 0xAC, 0x41, 0x00 }, early::ETextEncoding::Wide, u"가A" },
        { "odd wide", { 0x41, 0x00, 0x42 }, early::ETextEncoding::Wide, u"AB" },
        { "empty", {}, early::ETextEncoding::Multibyte, u"" },
    };
    for (const Case& c : cases) {
        char16_t slot[early::kSlotUnits];
        // Filled with marks so that a missing terminator shows up. The empty case needs this most:
        // StoreText must write a zero even for length 0, where data() may be null.
        std::fill(std::begin(slot), std::end(slot), u'#');
        early::StoreText(c.text.data(), static_cast<int>(c.text.size()), c.encoding, slot);
        EXPECT_EQ(std::u16string(slot), c.slot) << c.what;
    }
}

TEST(EarlyText, NamePieces)
{
    struct Case {
        int length;
        int mode;
        int count;
    };
    // Mode 0 counts full pieces of 16: 40 gives 2 and drops the last 8 bytes, 15 gives none, and
    // 255 would give 15 but stops at 8. Mode 1 keeps the name whole in one slot.
    const Case cases[] = { { 40, 0, 2 }, { 255, 0, 8 }, { 15, 0, 0 }, { 40, 1, 1 } };
    for (const Case& c : cases) {
        Bytes text(static_cast<std::size_t>(c.length));
        for (int i = 0; i < c.length; ++i)
            text[static_cast<std::size_t>(i)] = static_cast<BYTE>('a' + i / 16);
        auto slots = std::make_unique<Slots>(); // 8 KiB: not on the stack
        EXPECT_EQ(early::StoreNamePieces(text.data(), c.length, c.mode, early::ETextEncoding::Multibyte, slots->slot),
            c.count)
            << c.length << " mode " << c.mode;
        if (c.mode == 0 && c.count > 1) {
            // The letter changes every 16 bytes, so a piece cut at the wrong place would mix two
            // letters.
            EXPECT_EQ(std::u16string(slots->slot[1]), std::u16string(16, u'b'));
        }
        if (c.mode == 1) {
            EXPECT_EQ(std::u16string(slots->slot[0]).size(), static_cast<std::size_t>(c.length));
        }
    }
}

}
