// The earlier K7's 0x3480 record: a phone name (0x5681), a phone name list
// (0x548A, 0x5692) or two display texts behind the kind's numbers. A field
// of a kind that is not taken stores nothing and its text is not skipped.
#include "KAZNOK7/Main/Early/K7TextParse.h"

#include "CECommonFiles/Util/LittleEndian.h"

namespace early {

void ParseK7Text(const BYTE* data, int length, TextState& state)
{
    if (length < kTextKindBytes)
        return;
    state.textKind = ReadLittleEndian<WORD>(data);
    CTextRecordReader reader(data, length, kTextKindBytes);
    if (state.textKind == kTextKindPhoneName) {
        state.phoneTextCount = 0;
        bool stored = false;
        if (StoreField(reader, kFieldMultibyte, state.phoneTexts[0], &stored) && stored)
            state.phoneTextCount = 1;
        return;
    }
    if (state.textKind == kTextKindPhoneList || state.textKind == kTextKindPhoneList2) {
        state.phoneTextCount = 0;
        BYTE mode = 0;
        TextField field;
        ETextEncoding encoding;
        if (reader.ReadByte(mode) && reader.ReadFieldHeader(field) && EncodingOf(field.kind, kFieldMultibyte, encoding))
            state.phoneTextCount = StoreNamePieces(field.text, field.length, mode, encoding, state.phoneTexts);
        return;
    }
    ReadKindNumbers(reader, state);
    state.displayTextCount = 2;
    if (StoreField(reader, kFieldMultibyte, state.displayTexts[1]))
        StoreField(reader, kFieldSecond, state.displayTexts[0]);
}

}
