// The numbers a display text's kind carries, for the parses that read them.
#include "KAZNOK7/Main/Early/TextState.h"

namespace early {

namespace {

// Reads the numbers that stand between a display record's kind and its first text field. The kind
// already stored in the state selects how many there are and where they go, so textKind must be
// set and the reader must stand right behind the kind before ReadKindNumbers runs. It leaves the
// cursor where the text fields begin.
enum class ETextNumbers { None, Media, Usb, IpodAndText };

ETextNumbers NumbersOfKind(WORD kind)
{
    switch (kind) {
    case 0x8323:
    case 0x8423:
    case 0x852B:
    case 0x7313:
    case 0x7413:
    case 0x751B:
    case 0x822B:
    case 0x721B:
    case 0x8123:
    case 0x7113:
        return ETextNumbers::Media;
    case 0xA033:
    case 0xA133:
    case 0xA23B:
        return ETextNumbers::Usb;
    case 0x9045:
    case 0x9145:
    case 0x924D:
        return ETextNumbers::IpodAndText;
    default:
        return ETextNumbers::None;
    }
}

// A number that is cut off leaves the old value in place. The bytes 01 2C give 300.
void ReadNumber(CTextRecordReader& reader, int& number)
{
    WORD value = 0;
    if (reader.ReadBigEndian16(value))
        number = value;
}

}

void ReadKindNumbers(CTextRecordReader& reader, TextState& state)
{
    switch (NumbersOfKind(state.textKind)) {
    case ETextNumbers::Media:
        ReadNumber(reader, state.mediaNumber);
        break;
    case ETextNumbers::Usb:
        ReadNumber(reader, state.usbNumber);
        break;
    case ETextNumbers::IpodAndText:
        // Two numbers in the order sent; swapping the calls would swap their values.
        ReadNumber(reader, state.ipodNumber);
        ReadNumber(reader, state.textNumber);
        break;
    // Nothing is consumed, so the first text field is read directly behind the kind.
    case ETextNumbers::None:
        break;
    }
}

}
