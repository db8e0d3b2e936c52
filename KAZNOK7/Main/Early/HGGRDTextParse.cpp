// The 5G Grandeur's 0x3480 record. Each field is an attribute byte, a
// length byte and the text; the attribute's bit 0x10 (0x50 for a display's
// second field) makes the text wide. Multibyte name pieces are traced.
#include "KAZNOK7/Main/Early/HGGRDTextParse.h"

#include "CECommonFiles/Trace/PrintTrace.h"
#include "CECommonFiles/Util/LittleEndian.h"

namespace early {

namespace {

// Decodes one complete record into a TextState. The first two bytes choose between a phone name, a
// phone name list and a pair of display texts, and one reader then walks the rest, so each parse
// must consume its parts in the order they were sent. A record that ends early stops the parse
// there, and what was stored before that stays.
constexpr BYTE kWideBit = 0x10;
constexpr BYTE kSecondWideBits = 0x50;
constexpr BYTE kSecondTextBit = 0x40;
constexpr BYTE kAttributeMask = 0x0F;
constexpr int kWholeTextMode = 1;

// Looks at one bit only, so no attribute is refused: 0x10, 0x11 and 0x31 are wide, 0x00 and 0x21
// multibyte. The K7 parse takes a field only when its kind matches.
ETextEncoding EncodingOfAttribute(BYTE attribute)
{
    return (attribute & kWideBit) != 0 ? ETextEncoding::Wide : ETextEncoding::Multibyte;
}

void ParsePhoneName(CTextRecordReader& reader, TextState& state)
{
    TextField field;
    if (!reader.ReadFieldHeader(field))
        return;
    StoreText(field.text, field.length, EncodingOfAttribute(field.kind), state.phoneTexts[0]);
    state.phoneTextCount = 1;
}

void ParsePhoneList(CTextRecordReader& reader, TextState& state)
{
    // The mode byte precedes the field header. With mode 1 the text fills slot 0; with another
    // mode a 40-byte text fills two slots and its last 8 bytes are dropped.
    BYTE mode = 0;
    TextField field;
    if (!reader.ReadByte(mode) || !reader.ReadFieldHeader(field))
        return;
    const ETextEncoding encoding = EncodingOfAttribute(field.kind);
    state.phoneTextCount = StoreNamePieces(field.text, field.length, mode, encoding, state.phoneTexts);
    if (encoding == ETextEncoding::Wide)
        return;
    for (int i = 0; i < state.phoneTextCount; ++i)
        PrintTrace(mode == kWholeTextMode ? u"K7DSMT_BLUETOOTH KSC DATA 1 (0) => |%s|\r\n"
                                          : u"K7DSMT_BLUETOOTH KSC DATA 1 (1) => |%s|\r\n",
            state.phoneTexts[i]);
}

void ParseDisplay(CTextRecordReader& reader, TextState& state)
{
    ReadKindNumbers(reader, state);
    // Set before either field is read, so the count is 2 even when the record ends early; a slot
    // without a field then keeps its earlier text.
    state.displayTextCount = 2;
    TextField first;
    if (!reader.ReadFieldHeader(first))
        return;
    // The first field goes to index 1 and the second to index 0. Only the low nibble of the
    // attribute is kept: 0x11 is stored as 1.
    state.displayAttributes[1] = first.kind & kAttributeMask;
    StoreText(first.text, first.length, EncodingOfAttribute(first.kind), state.displayTexts[1]);
    // ReadFieldHeader leaves the cursor at the text; without this the second header would be read
    // from inside the first text.
    reader.SkipText(first);
    TextField second;
    if (!reader.ReadFieldHeader(second))
        return;
    state.displayAttributes[0] = second.kind & kAttributeMask;
    // Wide needs both bits 0x40 and 0x10, so it is tested before the single bit 0x40. A second
    // field without 0x40, such as 0x10, stores its attribute but no text.
    if ((second.kind & kSecondWideBits) == kSecondWideBits)
        StoreText(second.text, second.length, ETextEncoding::Wide, state.displayTexts[0]);
    else if ((second.kind & kSecondTextBit) != 0)
        StoreText(second.text, second.length, ETextEncoding::Multibyte, state.displayTexts[0]);
}

}

void ParseHGGRDText(const BYTE* data, int length, TextState& state)
{
    // Too short to hold a kind: the state, textKind included, stays as it was.
    if (length < kTextKindBytes)
        return;
    state.textKind = ReadLittleEndian<WORD>(data);
    CTextRecordReader reader(data, length, kTextKindBytes);
    switch (state.textKind) {
    case kTextKindPhoneName:
        // Cleared first, so a truncated record reports no phone texts instead of the previous
        // record's count.
        state.phoneTextCount = 0;
        ParsePhoneName(reader, state);
        return;
    case kTextKindPhoneList:
    case kTextKindPhoneList2:
        state.phoneTextCount = 0;
        ParsePhoneList(reader, state);
        return;
    default:
        ParseDisplay(reader, state);
        return;
    }
}

}
