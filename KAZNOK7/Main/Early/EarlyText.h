// What the three earlier libraries share of a complete 0x3480 text: reading
// its fields (a kind byte, a length byte, the text) and storing a field's
// text, whole or as 16-byte name pieces, into 512-unit slots.
//
// A field is cut at the end of what was assembled, whatever its length byte
// says; a cut multibyte syllable becomes U+FFFD.
#pragma once

#include "platform/Types.h"

namespace early {

inline constexpr int kSlotUnits = 512;
inline constexpr int kSlotCount = 8;
inline constexpr int kNamePieceBytes = 16;

enum class ETextEncoding { Multibyte, Wide };

struct TextField {
    BYTE kind { 0 };
    const BYTE* text { nullptr };
    int length { 0 }; // bytes, cut at the record's end
};

// A cursor over one assembled record.
class CTextRecordReader {
public:
    CTextRecordReader(const BYTE* data, int length, int at = 0);

    int Position() const { return m_at; }
    bool ReadByte(BYTE& value);
    // A u16 sent high byte first.
    bool ReadBigEndian16(WORD& value);
    // Kind, length and where the text begins; the cursor stays at the text
    // (a field the caller does not take is not skipped).
    bool ReadFieldHeader(TextField& field);
    // Moves past the text of a field read with ReadFieldHeader.
    void SkipText(const TextField& field) { m_at += field.length; }

private:
    const BYTE* m_data;
    int m_length;
    int m_at;
};

// Field kinds: a multibyte or a wide text; a display's second field has
// 0x40 set in its kind.
inline constexpr BYTE kFieldMultibyte = 0x00;
inline constexpr BYTE kFieldWide = 0x10;
inline constexpr BYTE kFieldWide2 = 0x11;
inline constexpr BYTE kFieldSecond = 0x40;

// The encoding of a field kind among `base`'s (kFieldMultibyte or
// kFieldSecond); false for any other kind.
bool EncodingOf(BYTE kind, BYTE base, ETextEncoding& encoding);
// Reads one field and stores it into `slot` when its kind is one of
// `base`'s, moving past its text; a field of another kind stores nothing and
// leaves the cursor at its text. False when the record ends before the field.
bool StoreField(CTextRecordReader& reader, BYTE base, char16_t* slot, bool* stored = nullptr);

// The text, terminated, into a slot of kSlotUnits.
void StoreText(const BYTE* text, int length, ETextEncoding encoding, char16_t* slot);
// Mode 1: the whole text into slot 0. Any other mode: each complete 16-byte
// piece into the next slot, at most kSlotCount (the rest is dropped); a
// shorter last piece is dropped. The number of slots filled.
int StoreNamePieces(const BYTE* text, int length, int mode, ETextEncoding encoding, char16_t (*slots)[kSlotUnits]);

}
