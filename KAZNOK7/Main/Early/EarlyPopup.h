// The texts the earlier libraries make from the head unit's codes: popups
// (0x310A, 0x3006), Bluetooth menus and phone call states (0x3102). Each
// library has its own table; the lines are written into 256-unit fields.
#pragma once

#include "KAZNOK7/Main/Early/EarlyDisplayState.h"

namespace early {

// Both lines emptied, then the code's texts: "%d" is the disc number
// (KAZNOHGGRD drops " %d" for disc 0), a name line is `name`.
void GetPopupText(ELibrary library, BYTE code, int discNumber, const char16_t* name, char16_t* line1, char16_t* line2);
// The low nibble of `code`: 1..4 name a menu (its id), 5 a text without one.
void GetBtMenuText(BYTE code, char16_t* text1, char16_t* text2, int& menuId);
// A call state: its lines and whether a call is on.
void DecodePhoneState(ELibrary library, BYTE code, const char16_t* name, char16_t* line1, char16_t* line2, int& flag);

}
