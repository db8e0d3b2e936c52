// The texts of a 0x3480 record as the earlier libraries keep them: display
// and phone texts in eight 512-unit slots each (the counts say which are
// valid; slots are never cleared), the numbers some kinds carry, and the
// attributes only one parse keeps.
#pragma once

#include "KAZNOK7/Main/Early/EarlyText.h"

namespace early {

struct TextState {
    WORD textKind { 0 };
    int displayTextCount { 0 };
    char16_t displayTexts[kSlotCount][kSlotUnits] {};
    int displayAttributes[kSlotCount] {};
    int phoneTextCount { 0 };
    char16_t phoneTexts[kSlotCount][kSlotUnits] {};
    int phoneAttributes[kSlotCount] {};
    int mediaNumber { 0 };
    int usbNumber { 0 };
    int ipodNumber { 0 };
    int textNumber { 0 };
};

// Record kinds of the phone texts; every other kind is a display text.
inline constexpr WORD kTextKindPhoneName = 0x5681;
inline constexpr WORD kTextKindPhoneList = 0x548A;
inline constexpr WORD kTextKindPhoneList2 = 0x5692;
inline constexpr int kTextKindBytes = 2;

// The numbers (big-endian u16s) that follow a display text's kind, into the
// media, USB or iPod and text numbers.
void ReadKindNumbers(CTextRecordReader& reader, TextState& state);

}
