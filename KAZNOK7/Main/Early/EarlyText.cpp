/*
 * Reads length-prefixed text fields out of a received record and stores them as zero-terminated
 * UTF-16 in fixed slots. The reader advances through the bytes and refuses to pass the end; the
 * field's kind then selects the encoding, and the text is converted through a bounded local
 * buffer.
 */
#include "KAZNOK7/Main/Early/EarlyText.h"

#include "CECommonFiles/StringConvert/StrConv.h"
#include "CECommonFiles/StringConvert/StrConvW2W.h"

#include <algorithm>
#include <cstring>

namespace early {

namespace {

constexpr int kFieldBytesMax = 255;
// With 255 bytes of wide text, one spare zero completes the half unit and two more form the
// terminator.
constexpr int kFieldBufferBytes = kFieldBytesMax + 3; // zero terminator of either kind

// Cuts the text at kSlotUnits - 1 units, so the terminator always fits.
void CopyToSlot(LPCWSTR text, char16_t* slot)
{
    int i = 0;
    for (; i < kSlotUnits - 1 && text[i] != 0; ++i)
        slot[i] = text[i];
    slot[i] = 0;
}

}

CTextRecordReader::CTextRecordReader(const BYTE* data, int length, int at)
    : m_data(data)
    , m_length(std::max(length, 0))
    , m_at(at)
{
}

bool CTextRecordReader::ReadByte(BYTE& value)
{
    if (m_at >= m_length)
        return false;
    value = m_data[m_at++];
    return true;
}

bool CTextRecordReader::ReadBigEndian16(WORD& value)
{
    BYTE high = 0;
    BYTE low = 0;
    if (!ReadByte(high) || !ReadByte(low))
        return false;
    value = static_cast<WORD>((high << 8) | low);
    return true;
}

bool CTextRecordReader::ReadFieldHeader(TextField& field)
{
    BYTE length = 0;
    if (!ReadByte(field.kind) || !ReadByte(length))
        return false;
    field.text = m_data + m_at;
    // The declared length is cut to what remains: 20 declared with 6 bytes left gives 6.
    field.length = std::min(static_cast<int>(length), m_length - m_at);
    return true;
}

bool EncodingOf(BYTE kind, BYTE base, ETextEncoding& encoding)
{
    if (kind == (kFieldMultibyte | base)) {
        encoding = ETextEncoding::Multibyte;
        return true;
    }
    if (kind == (kFieldWide | base) || kind == (kFieldWide2 | base)) {
        encoding = ETextEncoding::Wide;
        return true;
    }
    return false;
}

// False means only that no header could be read, and `stored` is then not written. A field of
// another kind returns true, leaves the slot alone and leaves the reader at its text.
bool StoreField(CTextRecordReader& reader, BYTE base, char16_t* slot, bool* stored)
{
    TextField field;
    if (!reader.ReadFieldHeader(field))
        return false;
    ETextEncoding encoding;
    const bool taken = EncodingOf(field.kind, base, encoding);
    if (taken) {
        StoreText(field.text, field.length, encoding, slot);
        reader.SkipText(field);
    }
    if (stored)
        *stored = taken;
    return true;
}

void StoreText(const BYTE* text, int length, ETextEncoding encoding, char16_t* slot)
{
    BYTE buffer[kFieldBufferBytes] {};
    const int count = std::clamp(length, 0, kFieldBytesMax);
    if (count > 0)
        std::memcpy(buffer, text, static_cast<std::size_t>(count));
    // The converter is a temporary that lives until the call ends, so its string must be copied
    // within the same statement.
    if (encoding == ETextEncoding::Wide)
        CopyToSlot(CStrConvW2W(buffer, count).GetString(), slot);
    else
        CopyToSlot(CStrConvA2W(reinterpret_cast<const char*>(buffer)).GetString(), slot);
}

// Outside whole-text mode only full pieces count: a shorter tail is dropped, and slots past the
// returned count keep their contents.
int StoreNamePieces(const BYTE* text, int length, int mode, ETextEncoding encoding, char16_t (*slots)[kSlotUnits])
{
    constexpr int kWholeText = 1;
    if (mode == kWholeText) {
        StoreText(text, length, encoding, slots[0]);
        return 1;
    }
    int count = 0;
    for (int at = 0; count < kSlotCount && at + kNamePieceBytes <= length; at += kNamePieceBytes)
        StoreText(text + at, kNamePieceBytes, encoding, slots[count++]);
    return count;
}

}
