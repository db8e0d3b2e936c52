// Display messages of the SM head unit (CAN 0x121, sent as CanTextFrames):
//
//   opcode | type | header bytes (byte 2 up to the texts) | texts
//
// Texts are 16-bit big-endian codes: a field's icon codes, then its
// characters; 0xF00D before each further field, 0x0000 between lines.
//
//   SmDisplayMessage('%', 'A', header, { { {}, { u"RADIO" } } })
//     -> 25 41 <header> F0 0D 00 52 00 41 00 44 00 49 00 4F
#pragma once

#include "tools/velka-sim/Wire.h"

#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

struct SmDisplayField {
    std::u16string text; // any 16-bit codes
    std::vector<WORD> icons;
};
using SmDisplayLine = std::vector<SmDisplayField>;

inline constexpr WORD kSmFieldEnd = 0xF00D;
inline constexpr WORD kSmLineEnd = 0x0000;

Bytes SmDisplayMessage(BYTE opcode, BYTE type, const Bytes& header, const std::vector<SmDisplayLine>& lines);

// The lines of a scenario's text: fields split by '|', lines by '/', '_'
// for a blank: "RADIO|FM1/_87.5".
std::vector<SmDisplayLine> SmDisplayLines(std::string_view text);

}
