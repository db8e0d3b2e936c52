// Dispatch of a display message, its header and the decoders that fill
// DisplayText2Info and DisplayText3Info.
#include "KAZNOSM2K10/Main/SmDisplayText.h"

#include "platform/Text.h"
#include "platform/Trace.h"

namespace {

// Parse picks a decoder from the first two bytes, and the decoders write straight into the
// library's shared records, so a value that a decoder does not set carries over from an earlier
// message. A '%' message goes through its text walk and then the radio search, which reads the new
// lines. A ' ' message is read according to the type the last '%' message left behind, so the
// order of messages matters. A '!' message updates the same record as ' ', while '5' fills a
// record of its own.
constexpr BYTE kOpText = '%';
constexpr BYTE kOpSpace = ' ';
constexpr BYTE kOpBang = '!';
constexpr BYTE kOpFive = '5';

bool Bit(BYTE value, int bit) { return (value >> bit & 1) != 0; }
std::int32_t Flag(BYTE value, int bit) { return Bit(value, bit) ? 1 : 0; }
// Both ends count: 0x10 and 0x9F give 1, 0x0F and 0xA0 give 0.
std::int32_t InRange(BYTE value) { return value >= 0x10 && value <= 0x9F ? 1 : 0; }

// Flags A to C from bits 1, 3, 6 of one byte, D to H from bits 2, 3, 5, 6,
// 7 of another, the range flag and the number from their bytes.
void FillFlags(sm::DisplayFlags& flags, BYTE abc, BYTE range, BYTE dh, BYTE numberFlag, BYTE number)
{
    // The reset covers the number and the extra fields too, so they cannot show an earlier
    // message's values when bit 7 of numberFlag is clear.
    flags = sm::DisplayFlags {};
    flags.FlagA = Flag(abc, 1);
    flags.FlagB = Flag(abc, 3);
    flags.FlagC = Flag(abc, 6);
    flags.RangeFlag = InRange(range);
    flags.FlagD = Flag(dh, 2);
    flags.FlagE = Flag(dh, 3);
    flags.FlagF = Flag(dh, 5);
    flags.FlagG = Flag(dh, 6);
    flags.FlagH = Flag(dh, 7);
    // Bit 7 only marks the number as present and is taken off for Number2: a flag byte of 0x85
    // gives Number2 5.
    if (Bit(numberFlag, 7)) {
        flags.NumberPresent = 1;
        flags.Number = number;
        flags.Number2 = numberFlag - 128;
    }
}

// The extra fields: when bit 7 of the first byte is set, present, the
// second byte and the first less 128; when bit 7 of the third is set,
// present and the third less 129.
void FillExtras(sm::DisplayFlags& flags, BYTE first, BYTE second, BYTE third)
{
    // Only the extra fields are written here, so the flags that Header has just filled survive a
    // later call.
    flags.ExtraPresent = 0;
    flags.Extra = 0;
    flags.Extra2 = 0;
    flags.Extra2Present = 0;
    flags.Extra3 = 0;
    if (Bit(first, 7)) {
        flags.ExtraPresent = 1;
        flags.Extra = second;
        flags.Extra2 = first - 128;
    }
    // Besides bit 7 this takes off one more, so 0x83 gives 2.
    if (Bit(third, 7)) {
        flags.Extra2Present = 1;
        flags.Extra3 = third - 129;
    }
}

// The field's text is `name`, compared in place (no copy per message).
bool FieldIs(const sm::DisplayTextLine& line, int field, std::u16string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (line.Texts[field][i] != name[i])
            return false;
    }
    // The field must end where the name ends, or "FM" would also match "FM1". The 0 comes from
    // clearing the lines before a walk.
    return line.Texts[field][name.size()] == 0;
}

}

// The result names the record that was filled. None means a null or empty message, or one without
// a decoder, and then no record has been changed. A message of one byte has type 0.
template <class Profile>
ESmDisplayRecord CSmDisplayText<Profile>::Parse(const BYTE* message, int length)
{
    if (!message || length < 1)
        return ESmDisplayRecord::None;
    const SmMessage m { message, length };
    const BYTE opcode = m.At(0);
    const BYTE type = m.At(1);
    if (opcode == kOpText) {
        switch (type) {
        case 'A':
        case 0xC1:
        case 0xD1:
            DecodeA(m);
            break;
        case 'C':
        case 0xC3:
            DecodeC(m);
            break;
        case 'c':
            Decodec(m);
            break;
        case 'q':
            Decodeq(m);
            break;
        case 's':
            Decodes(m);
            break;
        case 'R':
            DecodeR(m);
            break;
        case 'p':
            Decodep(m);
            break;
        default:
            Trace("%s : Not have a routine : OPCode : %02X, Display Type : %02X\r\n", kSmDisplayTag, opcode, type);
            return ESmDisplayRecord::None;
        }
        // This comes after the decoder because a radio name must override the Kind that Header
        // took from the flags.
        DetectRadio();
        return ESmDisplayRecord::Text;
    }
    if (opcode == kOpSpace) {
        Space(m);
        return ESmDisplayRecord::Text2;
    }
    if (opcode == kOpBang && type == 'c') {
        Bang(m);
        return ESmDisplayRecord::Text2;
    }
    if (opcode == kOpFive && type == 'A') {
        Five(m);
        return ESmDisplayRecord::Text3;
    }
    Trace("%s : Not have a routine : OPCode : %02X, Display Type : %02X\r\n", kSmDisplayTag, opcode, type);
    return ESmDisplayRecord::None;
}

template <class Profile>
void CSmDisplayText<Profile>::Values(const SmMessage& m)
{
    m_text.Index = m.At(3) - 1;
    m_text.DisplayType = m.At(1);
    m_text.Value2 = m.At(2);
    m_text.Value15 = m.At(15) - 1;
}

template <class Profile>
void CSmDisplayText<Profile>::Header(const SmMessage& m)
{
    Values(m);
    // Each nibble counts from 1: 0x21 gives low 0 and high 1, and a nibble of 0 gives -1.
    m_text.CursorLow = (m.At(16) & 0x0F) - 1;
    m_text.CursorHigh = (m.At(16) >> 4) - 1;
    FillFlags(m_text.Flags, m.At(8), m.At(9), m.At(18), m.At(11), m.At(12));
    // Flag A wins over flag B. With neither set, Kind keeps the value it had before this message.
    if (m_text.Flags.FlagA == 1)
        m_text.Kind = 2;
    else if (m_text.Flags.FlagB == 1)
        m_text.Kind = 3;
}

template <class Profile>
void CSmDisplayText<Profile>::Extras(const SmMessage& m, int at)
{
    FillExtras(m_text.Flags, m.At(at), m.At(at + 1), m.At(at + 2));
}

template <class Profile>
int CSmDisplayText<Profile>::CursorOfMark(BYTE mark) const
{
    switch (mark) {
    case '&':
        return 3;
    case '%':
        return 2;
    case '$':
        return 1;
    default:
        return 0;
    }
}

// The layout is that of Header moved down by five bytes: value 15 is at byte 10, the cursor at 11
// and the flags start at 3 instead of 8.
template <class Profile>
void CSmDisplayText<Profile>::Space(const SmMessage& m)
{
    m_text2.Value15 = m.At(10) - 1;
    const BYTE cursor = m.At(11);
    // The cursor byte has no fixed meaning; the type of the last '%' message decides whether it is
    // ignored, a mark or two nibbles.
    if (m_text.DisplayType == 'R') {
        m_text2.CursorLow = -1;
        m_text2.CursorHigh = -1;
    } else if (m_text.DisplayType == 'q') {
        int value = CursorOfMark(cursor);
        if constexpr (!Profile::kAmpersandIsThree) {
            if (cursor == '&')
                value = 2;
        }
        m_text2.CursorLow = value;
        m_text2.CursorHigh = value;
    } else {
        m_text2.CursorLow = (cursor & 0x0F) - 1;
        m_text2.CursorHigh = (cursor >> 4) - 1;
    }
    FillFlags(m_text2.Flags, m.At(3), m.At(4), m.At(13), m.At(6), m.At(7));
}

template <class Profile>
void CSmDisplayText<Profile>::Bang(const SmMessage& m)
{
    // Saved because the reset below would clear it, and this decoder reads no range byte. It stays
    // as the last ' ' message set it.
    const std::int32_t range = m_text2.Flags.RangeFlag;
    m_text2.Value15 = 0;
    m_text2.CursorLow = (m.At(13) & 0x0F) - 1;
    m_text2.CursorHigh = (m.At(13) >> 4) - 1;
    m_text2.Flags = sm::DisplayFlags {};
    m_text2.Flags.RangeFlag = range;
    // The cursor and the extras lie three bytes lower than in Decodec: 13 for 16, and 14 or 16 for
    // 17 or 19.
    const int at = m.At(2) == 0x81 ? 14 : 16;
    FillExtras(m_text2.Flags, m.At(at), m.At(at + 1), m.At(at + 2));
}

template <class Profile>
void CSmDisplayText<Profile>::Five(const SmMessage& m)
{
    m_text3.Byte1 = m.At(1);
    m_text3.Byte2 = m.At(2);
    // Storing a character writes no end mark, so the zeros set here are what ends each text.
    SmClearLines(m_text3.Lines);
    SmWalk(
        m, m_text3.Lines, 6, 0, [](WORD code) { return code >> 8 == 0xF1; }, [](WORD) { return false; },
        [](sm::DisplayTextLine* lines, SmWalkAt& at, WORD code) { SmStoreText(lines, at, code); });
}

template <class Profile>
void CSmDisplayText<Profile>::DetectRadio()
{
    // Only the first line is searched, and the first field that equals a name settles it.
    const sm::DisplayTextLine& line = m_text.Lines[0];
    for (int field = 0; field < sm::kFieldCount; ++field) {
        for (std::u16string_view name : Profile::kRadioNames) {
            if (FieldIs(line, field, name)) {
                m_text.Kind = 1;
                return;
            }
        }
    }
}

// This emits only the members defined in this file; the walks that Parse calls are emitted by the
// same line in SmDisplayWalk.cpp.
template class CSmDisplayText<VELKA_BRIDGE_PROFILE>;
