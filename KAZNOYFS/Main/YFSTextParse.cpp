// The YF Sonata 6CD's 0x3480 record: two phone fields (0x548A; a wide
// second one replaces the first), one phone field (0x5692 from byte 3,
// 0x5681 from byte 2) or two display texts behind the text number at bytes
// 4-5.
#include "KAZNOYFS/Main/YFSTextParse.h"

#include "CECommonFiles/Util/LittleEndian.h"

namespace early {

namespace {

constexpr int kPhoneList2FieldAt = 3;
constexpr int kTextNumberAt = 4;

// One phone field into the next slot.
bool StorePhoneField(CTextRecordReader& reader, TextState& state, bool wideReplaces = false)
{
    TextField field;
    if (!reader.ReadFieldHeader(field))
        return false;
    ETextEncoding encoding;
    if (!EncodingOf(field.kind, kFieldMultibyte, encoding))
        return true; // stores nothing; its text is not skipped
    if (wideReplaces && encoding == ETextEncoding::Wide)
        state.phoneTextCount = 0;
    StoreText(field.text, field.length, encoding, state.phoneTexts[state.phoneTextCount++]);
    reader.SkipText(field);
    return true;
}

}

void ParseYFSText(const BYTE* data, int length, TextState& state)
{
    if (length < kTextKindBytes)
        return;
    state.textKind = ReadLittleEndian<WORD>(data);
    switch (state.textKind) {
    case kTextKindPhoneList: {
        state.phoneTextCount = 0;
        CTextRecordReader reader(data, length, kTextKindBytes);
        if (StorePhoneField(reader, state))
            StorePhoneField(reader, state, true);
        return;
    }
    case kTextKindPhoneList2: {
        state.phoneTextCount = 0;
        CTextRecordReader reader(data, length, kPhoneList2FieldAt);
        StorePhoneField(reader, state);
        return;
    }
    case kTextKindPhoneName: {
        state.phoneTextCount = 0;
        CTextRecordReader reader(data, length, kTextKindBytes);
        StorePhoneField(reader, state);
        return;
    }
    default:
        break;
    }
    CTextRecordReader reader(data, length, kTextNumberAt);
    WORD number = 0;
    if (reader.ReadBigEndian16(number))
        state.textNumber = number;
    state.displayTextCount = 2;
    if (StoreField(reader, kFieldMultibyte, state.displayTexts[1]))
        StoreField(reader, kFieldSecond, state.displayTexts[0]);
}

}
