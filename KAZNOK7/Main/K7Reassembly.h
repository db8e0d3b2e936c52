// Texts and the picture that reach the display database in pieces or as
// structured records, parsed into the decoded state. Free of any library
// profile: both libraries (and the fuzz targets) use the same code.
//
// A text field, in both record formats:
//
//   +-----------+------------------+   bit 7 set: UTF-16 code units as
//   | L (u8)    | L & 0x7F bytes   |   stored (little-endian); clear: code
//   +-----------+------------------+   page 949 text. Slot: 512 units.
//
// Picture segment 0x2017 (data bytes after the id, values little-endian):
//
//   0 kind | 1..2 L1 | 3..4 L2 | 5 index | 6 count | 7.. run-length bytes
#pragma once

#include "CECommonFiles/Decode/RunLength.h"
#include "KAZNOK7/Main/K7State.h"

#include <cstddef>

inline constexpr int kRunLengthOutputLimit = 2048; // bytes one segment may write
inline constexpr int kPictureSegmentLimit = 10;
inline constexpr int kPictureMessageLimit = 2080; // data bytes of a 0x2017 at most (exclusive)
inline constexpr int kText422BufferBytes = 512;

// The CAN text record (the first `length` bytes of `record`): kind, optional
// second kind and numbers, then up to five fields into CanTexts. 1 when it
// was taken, 0 when refused (an unlisted second kind, or a header that does
// not fit). A field longer than what is left takes what is left.
int ParseTextFields(const BYTE* record, int length, K7DisplayState& state);

// The 422 text record: marker 0x7F, five bytes, a class row, then up to five
// fields into Text422Texts. 1 when the record was understood, else 0 (the
// attributes set so far stay). Never reads past `length`.
int Parse422Text(const BYTE* record, int length, K7DisplayState& state);

constexpr WORD SwapBytes16(WORD value) { return static_cast<WORD>((value << 8) | (value >> 8)); }

// The popup of `state.PopupCode`: lines and attributes (K7DisplayDB.Popup.cpp).
void GetPopupText(K7DisplayState& state);
