// Bitmap sheets of bitmaps.tsv and their `signature` artwork.
//
// A row:  "344\t197x26\t24\t10 x 19 columns + 7"
//   cells "-"                      one cell, the whole bitmap
//         "9 x 106 rows"           nine frames, 106 rows each, stacked
//         "10 x 19 columns + 7"    ten 19-wide frames side by side, then one 7 wide
//
// Rows may go on with what they show, for the `drawn` artwork:
//   "\tlabels\t-\tvolume MIN and MAX\tMIN;MAX"
// kind, "key" or "-" (keyed copies or opaque), a description, and one text
// per cell separated by ";" ("-" for a picture of one cell).
//
// A line "base\tN" before the rows sets the table's id base (256 when there
// is none): Tavrin's ids 274-456 keep 256, VelkaGUI's 129-231 take 128.
//
// Signature of cell c, pixel (cx, cy) inside it:
//   R = id - base, G = c, B = 16 * (cx mod 16) + cy mod 16,
// except each cell's outer ring, which is the key 0x72FF00. With ids from
// base + 1 to base + 254 and fewer than 255 cells no art pixel is the key,
// black or white.
#pragma once

#include "platform/graphics/Surface.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velka::art {

using platform::gfx::Pixel;

inline constexpr Pixel kKey = 0x72FF00;
inline constexpr int kIdBase = 256;

struct Sheet {
    int id { 0 };
    int idBase { kIdBase };
    int width { 0 };
    int height { 0 };
    int bits { 0 };
    std::string cellsText;
    std::vector<RECT> cells; // half-open, in sheet coordinates
    std::string kind; // empty when the row does not say what it shows
    bool keyed { false };
    std::string shows;
    std::vector<std::string> frames; // one per cell, or none
};

// The kinds a row may name.
inline constexpr std::string_view kKinds[]
    = { "panel", "buttons", "lamp", "icon", "digits", "labels", "graph", "notice" };

// False, with the id named, when `sheet` does not say what it shows.
bool Described(const Sheet& sheet, std::string* error = nullptr);
// The text of cell `cell`: its frame text, or the description.
const std::string& FrameText(const Sheet& sheet, std::size_t cell);

// Null when the row is malformed or its cells do not tile the sheet exactly.
std::optional<Sheet> ParseRow(std::string_view line, std::string* error = nullptr, int idBase = kIdBase);
// Every data row of a bitmaps.tsv text; comments and the header are skipped.
std::vector<Sheet> ParseTable(std::string_view text, std::string* error = nullptr);
std::optional<std::vector<Sheet>> ReadTable(const std::string& path, std::string* error = nullptr);

// The cell holding (x, y), or -1.
int CellAt(const Sheet& sheet, int x, int y);
Pixel SignatureAt(const Sheet& sheet, int x, int y);
platform::gfx::Surface Render(const Sheet& sheet);

struct Decoded {
    bool key { false };
    int id { 0 };
    int cell { 0 };
    int offsetX { 0 }; // cx mod 16
    int offsetY { 0 }; // cy mod 16
};
// A pixel of a table whose id base is `idBase`.
Decoded Decode(Pixel pixel, int idBase = kIdBase);

}
