#include "KAZNOK7/Main/K7Reassembly.h"

#include "CECommonFiles/StringConvert/StrConv.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFieldLimit = 5;
constexpr BYTE kFieldUtf16 = 0x80;
constexpr BYTE kFieldCount = 0x7F;

// Kinds of CAN text records and what their header holds.
constexpr int kKindTitle30 = 0x30; // second kind only
constexpr int kKindTitle35 = 0x35;
constexpr int kKindPlain23 = 0x23; // no second kind, no numbers
constexpr int kKindPlain50 = 0x50;
constexpr int kNumberBytes = 4;

bool IsListedSecondKind(int kind)
{
    return (kind >= 0x40 && kind <= 0x49) || (kind >= 0x50 && kind <= 0x55) || (kind >= 0x60 && kind <= 0x63)
        || (kind >= 0x70 && kind <= 0x72);
}

// One field into a slot of kTextSlotLength units. UTF-16 bytes are taken as
// stored (an odd count leaves the lone byte as the low half of the last
// unit); other bytes are code page 949, converted up to the first zero.
void StoreField(const BYTE* bytes, int count, bool utf16, char16_t (&slot)[kTextSlotLength])
{
    std::fill(std::begin(slot), std::end(slot), u'\0');
    if (utf16) {
        std::memcpy(slot, bytes, static_cast<std::size_t>(count));
        return;
    }
    char text[kFieldCount + 1] {};
    std::memcpy(text, bytes, static_cast<std::size_t>(count));
    CStrConvA2W converted(text);
    platform::CopyText(&slot, converted.GetString());
}

// Reads fields until five, a zero count, or the end of the record. With
// `wholeOnly` a field longer than what is left ends the list; otherwise it
// takes what is left.
template <int Slots>
int ReadFields(const BYTE* record, int at, int length, bool wholeOnly, char16_t (&slots)[Slots][kTextSlotLength])
{
    int stored = 0;
    while (stored < kFieldLimit && stored < Slots && at < length) {
        const BYTE head = record[at++];
        int count = head & kFieldCount;
        const int left = length - at;
        if (count == 0 || left <= 0 || (wholeOnly && count > left))
            break;
        count = std::min(count, left);
        StoreField(record + at, count, (head & kFieldUtf16) != 0, slots[stored]);
        at += count;
        ++stored;
    }
    return stored;
}

}

int ParseTextFields(const BYTE* record, int length, K7DisplayState& state)
{
    if (length < 1)
        return 0;
    const int kind = record[0];
    const bool plain = kind == kKindPlain23 || kind == kKindPlain50;
    const bool title = kind == kKindTitle30 || kind == kKindTitle35;
    const int header = plain ? 1 : title ? 2 : 2 + kNumberBytes;
    if (length < header)
        return 0; // a header cut short is no record

    state.CanTextKind = kind;
    if (!plain)
        state.CanTextKind2 = record[1];
    if (!plain && !title) {
        if (!IsListedSecondKind(state.CanTextKind2))
            return 0;
        state.CanTextNumbers[0] = static_cast<std::int16_t>((record[2] << 8) | record[3]);
        state.CanTextNumbers[1] = static_cast<std::int16_t>((record[4] << 8) | record[5]);
    }
    state.CanTextCount = 0;
    state.CanTextCount = ReadFields(record, header, length, false, state.CanTexts);
    return 1;
}

// ---- 422 text record ----------------------------------------------------------

namespace {

constexpr BYTE k422Marker = 0x7F;
constexpr int k422MarkerSkip = 6; // the marker and the five bytes after it
constexpr BYTE kClassSource = 0x02;
constexpr BYTE kClassList = 0x04;
constexpr BYTE kTitleByte = 0x01;
constexpr BYTE kNoTextsByte = 0x05;

// Walks the record; every read says whether a byte was left.
struct Reader {
    const BYTE* data;
    int length;
    int at;
    bool Take(BYTE& value)
    {
        if (at >= length)
            return false;
        value = data[at++];
        return true;
    }
    bool Peek(BYTE& value) const
    {
        if (at >= length)
            return false;
        value = data[at];
        return true;
    }
};

BYTE Limit4(int value) { return static_cast<BYTE>(value == 4 ? 3 : value); }
BYTE Limit8(int value) { return static_cast<BYTE>(value == 4 ? 3 : value == 8 ? 4 : value); }

// Class 0x02 rows; true when the row is one that is understood.
bool ReadSourceRow(Reader& in, BYTE (&a)[kText422AttributeCount])
{
    a[0] = kClassSource;
    BYTE sub, x, y, z, mode;
    if (!in.Take(sub))
        return false;
    switch (sub) {
    case 0x04:
    case 0x31:
        a[1] = sub;
        return true;
    case 0x06:
        if (!in.Take(mode) || mode != 0x01 || !in.Take(x))
            return false;
        a[1] = 0x06;
        a[2] = Limit4(x & 0x0F);
        return true;
    case 0x21:
        if (!in.Take(x))
            return false;
        a[1] = x;
        return true;
    case 0x22:
        if (!in.Take(x) || !in.Take(y))
            return false;
        a[1] = x;
        a[2] = Limit4(y & 0x0F);
        return true;
    case 0x24:
        if (!in.Take(x) || !in.Take(x) || !in.Take(x) || !in.Take(y) || !in.Take(z))
            return false;
        a[1] = 0x71;
        a[3] = x & 0x0F;
        a[4] = y & 0x0F;
        a[5] = z & 0x0F;
        return true;
    case 0x32:
        if (!in.Take(mode) || mode != 0x03 || !in.Take(x))
            return false;
        a[1] = 0x32;
        a[2] = Limit8(x & 0x0F);
        a[6] = Limit8(x >> 4);
        return true;
    case 0x33:
    case 0x34:
        if (!in.Take(mode) || !in.Take(x) || !in.Take(y))
            return false;
        if (sub == 0x33 && mode == 0x01)
            a[1] = 0x34;
        else if (sub == 0x33 && mode == 0x03)
            a[1] = 0x33;
        else if (sub == 0x34 && mode == 0x02)
            a[1] = 0x35;
        else
            return false;
        a[3] = x & 0x0F;
        a[4] = y >> 4;
        a[5] = y & 0x0F;
        return true;
    default:
        return false;
    }
}

}

int Parse422Text(const BYTE* record, int length, K7DisplayState& state)
{
    const BYTE* marker = std::find(record, record + std::max(length, 0), k422Marker);
    if (length <= 0 || marker == record + length)
        return 0;
    Reader in { record, length, static_cast<int>(marker - record) + k422MarkerSkip };
    in.at = std::min(in.at, length);

    BYTE(&a)[kText422AttributeCount] = state.Text422Attributes;
    state.Text422Count = 0;
    bool understood = false;
    BYTE cls = 0, value = 0;
    if (in.Peek(cls) && cls == kClassSource) {
        ++in.at;
        understood = ReadSourceRow(in, a);
    } else if (in.Peek(cls) && cls == kClassList) {
        ++in.at;
        if (in.Take(value)) {
            a[0] = kClassList;
            a[1] = static_cast<BYTE>(0xA0 + (value >> 4));
            understood = true;
        }
    }
    if (in.Peek(value) && value == kTitleByte) {
        a[0] = kTitleByte;
        ++in.at;
        if (in.Peek(value) && value == kNoTextsByte) {
            a[1] = 0xFF;
            return 1;
        }
    }
    if (!understood || in.at >= length)
        return 0;
    state.Text422Count = ReadFields(record, in.at, length, true, state.Text422Texts);
    return 1;
}
