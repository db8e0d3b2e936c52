// What the screen recognisers compare: signature rows, icon patterns and
// templates, as the generated tables (Screens/) and test fixtures hold them.
//
//   signature  BufferCrc32 (CRC-32/JAMCRC) of one region: line, first byte,
//              length, inside lines x L of the build's screen
//   icon test  two patterns, one per line, each last - first + 1 bytes long
//   template   R rows of W bytes at (row, column) of the 144 x 32 bit screen
//
// Data that nobody has gathered yet is missing: an icon test or a template
// without its bytes never matches; signature rows are complete or absent.
#pragma once

#include "platform/Types.h"

#include <span>

namespace k5 {

struct ScreenRow {
    DWORD A;
    DWORD B;
    int Id;
};

struct TextRow {
    DWORD A;
    DWORD B;
    const WCHAR* Text;
};

struct Region {
    int Line;
    int First;
    int Length;
};

// Two neighbouring lines, bytes First..Last of each (Last inclusive).
struct IconRange {
    int Upper;
    int Lower;
    int First;
    int Last;
};

struct IconPatterns {
    std::span<const BYTE> Upper;
    std::span<const BYTE> Lower;
    bool Complete() const { return !Upper.empty() && !Lower.empty(); }
};

struct Template {
    int Row;
    int Column;
    int Rows;
    int Columns;
    std::span<const BYTE> Bytes; // Rows x Columns, or empty while missing
    bool Complete() const { return static_cast<int>(Bytes.size()) == Rows * Columns && !Bytes.empty(); }
};

// The template recognisers' screen: 144 rows of 32 bytes.
inline constexpr int kTemplateRows = 144;
inline constexpr int kTemplateColumns = 32;
constexpr bool FitsTemplateScreen(int row, int column, int rows, int columns)
{
    return row >= 0 && column >= 0 && rows > 0 && columns > 0 && row + rows <= kTemplateRows
        && column + columns <= kTemplateColumns;
}

}

// 1 when pattern[i] == line[first + i] while first + i <= last; a range
// whose last byte lies before its first compares nothing and answers 1.
inline BOOL MatchScreenBytes(const BYTE* pattern, const BYTE* line, int first, int last)
{
    for (int i = 0; first + i <= last; ++i) {
        if (pattern[i] != line[first + i])
            return FALSE;
    }
    return TRUE;
}
