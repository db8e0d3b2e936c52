/*
 * Turns the tab-separated rows of a bitmap table into checked Sheet values, and paints pictures
 * whose pixels tell which bitmap, cell and offset they belong to. ReadTable passes the file's text
 * to ParseTable, which hands rows one by one to ParseRow, and that has ParseCells lay out the cell
 * rectangles. The first bad row gives up the whole table, with the reason in the optional error
 * string. Render fills a surface from SignatureAt, and Decode reverses such a pixel if given the
 * same idBase as the sheet. The limits set while parsing are what let id and cell each fit one
 * colour byte.
 */
#include "tools/velka-art/Sheet.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace velka::art {

namespace {

constexpr int kMaxCells = 255; // the cell number must fit the green byte

// Keeps empty parts, so "a;;b" gives three and an empty text gives one empty part. The field and
// frame counts checked later depend on this.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Accepts only a whole field holding a decimal int above zero: "12px", " 12", "0" and values too
// large for an int all fail. value may already be overwritten when trailing characters cause the
// failure.
bool Number(std::string_view text, int& value)
{
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc {} && end == text.data() + text.size() && value > 0;
}

// Always returns false, so bool parsers can report and leave in one statement. A null error drops
// the message.
bool Fail(std::string* error, std::string message)
{
    if (error)
        *error = std::move(message);
    return false;
}

// "N x S rows|columns [+ E]..." into cell rectangles.
bool ParseCells(Sheet& sheet, std::string* error)
{
    if (sheet.cellsText == "-") {
        sheet.cells.push_back(RECT { 0, 0, sheet.width, sheet.height });
        return true;
    }
    // For a sheet 64 high, "3 x 20 rows + 4" gives cells starting at 0, 20, 40 and 60, and
    // position ends at 64.
    std::istringstream in(sheet.cellsText);
    std::string count, x, size, direction;
    int n = 0, step = 0;
    if (!(in >> count >> x >> size >> direction) || x != "x" || !Number(count, n) || !Number(size, step)
        || (direction != "rows" && direction != "columns"))
        return Fail(error, "cells \"" + sheet.cellsText + "\" are not \"N x S rows|columns\"");
    const bool rows = direction == "rows";
    const int side = rows ? sheet.height : sheet.width;
    int position = 0;
    // False once the cells run past the sheet: a sum of large extents would
    // not fit an int.
    auto add = [&](int extent) {
        // position never exceeds side, so the subtraction cannot overflow. With side 100 and
        // position 96, an extent of 8 is refused because only 4 pixels remain.
        if (extent > side - position)
            return false;
        sheet.cells.push_back(rows ? RECT { 0, position, sheet.width, position + extent }
                                   : RECT { position, 0, position + extent, sheet.height });
        position += extent;
        return true;
    };
    auto pastTheSheet = [&] {
        return Fail(error, "cells of " + std::to_string(sheet.id) + " run past the sheet's " + std::to_string(side));
    };
    if (n > kMaxCells)
        return Fail(error, "too many cells");
    for (int i = 0; i < n; ++i) {
        if (!add(step))
            return pastTheSheet();
    }
    std::string plus, extra;
    while (in >> plus) {
        int e = 0;
        if (plus != "+" || !(in >> extra) || !Number(extra, e))
            return Fail(error, "extra cells of \"" + sheet.cellsText + "\" are not \"+ E\"");
        if (!add(e))
            return pastTheSheet();
    }
    // Counted again because the "+ E" cells come on top of the n checked before the loop.
    if (static_cast<int>(sheet.cells.size()) > kMaxCells)
        return Fail(error, "too many cells");
    // Falling short is an error too, so accepted cells cover the sheet without gaps or overlap.
    if (position != side)
        return Fail(error,
            "cells of " + std::to_string(sheet.id) + " cover " + std::to_string(position) + " pixels, not the sheet's "
                + std::to_string(side));
    return true;
}

}

std::optional<Sheet> ParseRow(std::string_view line, std::string* error, int idBase)
{
    const std::vector<std::string> fields = Split(line, '\t');
    Sheet sheet;
    sheet.idBase = idBase;
    if ((fields.size() != 4 && fields.size() != 8) || !Number(fields[0], sheet.id) || !Number(fields[2], sheet.bits)) {
        Fail(error, "a row needs id, size, bits and cells (then kind, key, shows and frames) separated by tabs");
        return std::nullopt;
    }
    const std::vector<std::string> size = Split(fields[1], 'x');
    if (size.size() != 2 || !Number(size[0], sheet.width) || !Number(size[1], sheet.height)
        || sheet.width > platform::gfx::kMaxSurfaceSide || sheet.height > platform::gfx::kMaxSurfaceSide) {
        Fail(error, "size \"" + fields[1] + "\" is not WxH");
        return std::nullopt;
    }
    // The difference is stored in the red byte of a signature, so it must stay within 1 to 254.
    // Zero is excluded, which keeps a signature distinct from the 0 used outside the cells.
    if (sheet.id <= idBase || sheet.id - idBase >= 255) {
        Fail(error,
            "id " + fields[0] + " is outside " + std::to_string(idBase + 1) + ".." + std::to_string(idBase + 254));
        return std::nullopt;
    }
    sheet.cellsText = fields[3];
    if (!ParseCells(sheet, error))
        return std::nullopt;
    if (fields.size() == 8) {
        sheet.kind = fields[4];
        sheet.keyed = fields[5] == "key";
        sheet.shows = fields[6];
        if (fields[5] != "key" && fields[5] != "-") {
            Fail(error, "key of " + fields[0] + " is neither \"key\" nor \"-\"");
            return std::nullopt;
        }
        // "-" leaves frames empty, and FrameText then falls back to shows for each cell.
        if (fields[7] != "-")
            sheet.frames = Split(fields[7], ';');
        // Texts are matched to cells by index, so a partial list is refused. An empty text between
        // separators still counts here; Described is what rejects it.
        if (!sheet.frames.empty() && sheet.frames.size() != sheet.cells.size()) {
            Fail(error,
                "frames of " + fields[0] + " name " + std::to_string(sheet.frames.size()) + " texts for "
                    + std::to_string(sheet.cells.size()) + " cells");
            return std::nullopt;
        }
    }
    return sheet;
}

std::vector<Sheet> ParseTable(std::string_view text, std::string* error)
{
    std::vector<Sheet> sheets;
    // Applies until a base line replaces it. Such a line is refused once a row has been read, so
    // all sheets of a table share one base.
    int idBase = kIdBase;
    for (const std::string& line : Split(text, '\n')) {
        if (line.empty() || line[0] == '#' || line.rfind("id\t", 0) == 0)
            continue;
        if (line.rfind("base\t", 0) == 0) {
            const std::vector<std::string> fields = Split(line, '\t');
            if (fields.size() != 2 || !Number(fields[1], idBase) || idBase < 0 || idBase > 0xFFFF || !sheets.empty()) {
                Fail(error, "\"" + line + "\" is not a base line before the rows");
                return {};
            }
            continue;
        }
        auto sheet = ParseRow(line, error, idBase);
        if (!sheet)
            return {};
        sheets.push_back(std::move(*sheet));
    }
    return sheets;
}

std::optional<std::vector<Sheet>> ReadTable(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        Fail(error, "cannot read " + path);
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    // An empty result can mean a failure or a table without rows. A local string tells them apart
    // even when the caller passes a null error.
    std::string parseError;
    std::vector<Sheet> sheets = ParseTable(text.str(), &parseError);
    if (!parseError.empty()) {
        Fail(error, path + ": " + parseError);
        return std::nullopt;
    }
    return sheets;
}

// Parsing does not call this: a row can be read successfully and still lack what drawing needs.
bool Described(const Sheet& sheet, std::string* error)
{
    const std::string id = std::to_string(sheet.id);
    if (sheet.shows.empty())
        return Fail(error, "bitmap " + id + " does not say what it shows");
    if (std::find(std::begin(kKinds), std::end(kKinds), sheet.kind) == std::end(kKinds))
        return Fail(error, "bitmap " + id + " has no known kind (\"" + sheet.kind + "\")");
    for (const std::string& frame : sheet.frames)
        if (frame.empty())
            return Fail(error, "bitmap " + id + " has a frame that does not say what it shows");
    return true;
}

const std::string& FrameText(const Sheet& sheet, std::size_t cell)
{
    return cell < sheet.frames.size() ? sheet.frames[cell] : sheet.shows;
}

// Right and bottom edges are exclusive, so a pixel on the boundary between two cells belongs to
// the later one. Returns -1 outside the cells.
int CellAt(const Sheet& sheet, int x, int y)
{
    for (std::size_t c = 0; c < sheet.cells.size(); ++c) {
        const RECT& r = sheet.cells[c];
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return static_cast<int>(c);
    }
    return -1;
}

Pixel SignatureAt(const Sheet& sheet, int x, int y)
{
    const int c = CellAt(sheet, x, y);
    if (c < 0)
        return 0;
    const RECT& r = sheet.cells[static_cast<std::size_t>(c)];
    const int cx = x - r.left;
    const int cy = y - r.top;
    // The outermost pixels of each cell carry the key colour, so a cell only one or two pixels
    // wide or high is all key.
    if (cx == 0 || cy == 0 || x == r.right - 1 || y == r.bottom - 1)
        return kKey;
    const auto red = static_cast<Pixel>(sheet.id - sheet.idBase);
    const auto green = static_cast<Pixel>(c);
    // Offsets wrap every 16 pixels, four bits each. At cx 18 and cy 5 this is 16 * 2 + 5 = 37, or
    // 0x25; for cell 2 of the bitmap 3 above the base the pixel is 0x030225.
    const auto blue = static_cast<Pixel>(16 * (cx % 16) + cy % 16);
    return (red << 16) | (green << 8) | blue;
}

platform::gfx::Surface Render(const Sheet& sheet)
{
    platform::gfx::Surface surface(sheet.width, sheet.height);
    for (int y = 0; y < surface.height; ++y)
        for (int x = 0; x < surface.width; ++x)
            surface.Row(y)[x] = SignatureAt(sheet, x, y);
    return surface;
}

Decoded Decode(Pixel pixel, int idBase)
{
    Decoded decoded;
    // Drops the top byte, which would otherwise spoil both the key comparison and the id.
    pixel &= 0xFFFFFF;
    // Tested before unpacking, since the key colour would otherwise be read as an id, cell and
    // offset.
    if (pixel == kKey) {
        decoded.key = true;
        return decoded;
    }
    decoded.id = static_cast<int>(pixel >> 16) + idBase;
    decoded.cell = static_cast<int>((pixel >> 8) & 0xFF);
    // Yields the offset modulo 16 only: 0x25 gives 2 and 5, whether the pixel was at column 2 or
    // 18 of its cell.
    decoded.offsetX = static_cast<int>((pixel & 0xFF) >> 4);
    decoded.offsetY = static_cast<int>(pixel & 0x0F);
    return decoded;
}

}
