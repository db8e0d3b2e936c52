// Decoding of one reassembled display message of the SM head unit (CAN
// 0x121) into one of the library's three display records.
//
//   byte 0 opcode | 1 type | 2.. header | texts: 16-bit big-endian codes
//
//   opcode '%'  types 'A' (C1 D1) 'C' (C3) 'c' 'q' 's' 'R' 'p'  DisplayTextInfo
//   opcode ' '  any type                                       DisplayText2Info
//   opcode '!'  type 'c'                                       DisplayText2Info
//   opcode '5'  type 'A'                                       DisplayText3Info
//
// In the texts 0xF00D ends a field and 0x0000 a line; each decoder has its
// icon codes, which go to the field's icon slots. Codes past 4 lines, 4
// fields, 2 icons or 256 characters are dropped: the record keeps the head
// unit's layout. A message is read only up to its length; bytes past it
// read as 0, so a short message never shows an earlier one's bytes.
#pragma once

#include "KAZNOSM2K10/Main/SMProfile.h"

#include <cstring>

// Which record a message filled.
enum class ESmDisplayRecord { None, Text, Text2, Text3 };

inline constexpr const char* kSmDisplayTag = "SM2K10_DDB_0121";

// A display message; bytes past its length read as 0.
struct SmMessage {
    const BYTE* data;
    int length;

    BYTE At(int i) const { return i >= 0 && i < length ? data[i] : 0; }
    WORD CodeAt(int i) const { return static_cast<WORD>(At(i) << 8 | At(i + 1)); }
};

// Where a text walk writes next.
struct SmWalkAt {
    int line { 0 };
    int field { 0 };
    int character { 0 };
    int icon { 0 };
};

inline constexpr WORD kSmFieldEnd = 0xF00D;
inline constexpr WORD kSmLineEnd = 0x0000;
inline constexpr int kSmFieldCharacters = sm::kFieldLength - 1;

inline bool SmInside(const SmWalkAt& at) { return at.line < sm::kLineCount && at.field < sm::kFieldCount; }

// The next character of the field.
inline void SmStoreText(sm::DisplayTextLine* lines, SmWalkAt& at, WORD code)
{
    if (SmInside(at) && at.character < kSmFieldCharacters)
        lines[at.line].Texts[at.field][at.character] = code;
    ++at.character;
}

inline void SmStoreIcon(sm::DisplayTextLine* lines, SmWalkAt& at, WORD code)
{
    if (SmInside(at) && at.icon < sm::kIconCount)
        lines[at.line].Icons[at.field][at.icon] = code;
    ++at.icon;
}

// Reads the codes from `start` while the code's first byte is inside the
// message: field and line ends move on, icons go to their slots, skipped
// codes go nowhere and the rest to `onText(lines, at, code)`. A line starts
// at `startField`; without `resetCharacter` the character index runs on
// over field and line ends.
template <class IsIcon, class IsSkipped, class OnText>
void SmWalk(const SmMessage& m, sm::DisplayTextLine* lines, int start, int startField, IsIcon isIcon,
    IsSkipped isSkipped, OnText onText, bool resetCharacter = true)
{
    SmWalkAt at { 0, startField, 0, 0 };
    for (int i = start; i < m.length; i += 2) {
        const WORD code = m.CodeAt(i);
        if (code == kSmFieldEnd) {
            ++at.field;
            at.icon = 0;
            if (resetCharacter)
                at.character = 0;
        } else if (code == kSmLineEnd) {
            ++at.line;
            at.field = startField;
            at.icon = 0;
            if (resetCharacter)
                at.character = 0;
        } else if (isIcon(code)) {
            SmStoreIcon(lines, at, code);
        } else if (!isSkipped(code)) {
            onText(lines, at, code);
        }
    }
}

inline void SmClearLines(sm::DisplayTextLine* lines)
{
    std::memset(static_cast<void*>(lines), 0, sizeof(sm::DisplayTextLine) * sm::kLineCount);
}

template <class Profile>
class CSmDisplayText {
public:
    using TextInfo = typename Profile::DisplayTextInfo;

    CSmDisplayText(TextInfo& text, sm::DisplayText2Info& text2, sm::DisplayText3Info& text3)
        : m_text(text)
        , m_text2(text2)
        , m_text3(text3)
    {
    }

    ESmDisplayRecord Parse(const BYTE* message, int length);

private:
    // SmDisplayText.cpp: dispatch and the header decoders.
    void Values(const SmMessage& m); // index, type, value 2, value 15
    void Header(const SmMessage& m);
    void Extras(const SmMessage& m, int at);
    void Space(const SmMessage& m);
    void Bang(const SmMessage& m);
    void Five(const SmMessage& m);
    void DetectRadio();
    int CursorOfMark(BYTE mark) const;

    // SmDisplayWalk.cpp: the text walks.
    void DecodeA(const SmMessage& m);
    void DecodeC(const SmMessage& m);
    void Decodec(const SmMessage& m);
    void DecodeR(const SmMessage& m);
    void Decodeq(const SmMessage& m);
    void Decodep(const SmMessage& m);
    void Decodes(const SmMessage& m);

    TextInfo& m_text;
    sm::DisplayText2Info& m_text2;
    sm::DisplayText3Info& m_text3;
};

extern template class CSmDisplayText<KAZNORSM2013Profile>;
extern template class CSmDisplayText<KAZNORSMProfile>;
