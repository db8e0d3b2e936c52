/*
 * Paints a sheet of interface pictures with Cairo from short text descriptions and returns it as
 * pixels at the sheet's colour depth. Draw clips to one cell at a time and hands it to Frame,
 * which picks a painter by the sheet's kind. The painters split the cell's text by small notations
 * of their own; Buttons and Icon first ask Pictogram for a symbol and write the words when it
 * knows none. They share one cairo_t, whose colour, line width, cap and font carry over between
 * calls, so a mark takes whatever its caller set last. Pixels runs at the end, giving barely
 * covered areas of keyed sheets the key colour and laying the rest over the screen colour.
 */
#include "tools/velka-art/Drawn.h"

#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string_view>
#include <vector>

namespace velka::art {

namespace {

// Written as 0xRRGGBB, the layout that Colour and Pixels take apart by shifting.
constexpr Pixel kButton = 0x2A3440;
constexpr Pixel kBorder = 0x465567;
constexpr Pixel kDim = 0x7D8A99;
constexpr Pixel kLit = 0x5CD66E;
constexpr Pixel kUnlit = 0x3A4552;
constexpr Pixel kRed = 0xE0463C;
constexpr Pixel kYellow = 0xFFD23F;
constexpr double kPi = std::numbers::pi;
// Coverage under this is left to the key: a quarter-covered edge pixel
// would otherwise show as a dark fringe.
constexpr int kKeyedAlpha = 0x50;
// How much of a digit or label frame's height its capitals take.
constexpr double kGlyphFill = 0.72;

// A rectangle by its top left corner and size, in pixels with y growing downwards. The marks scale
// from Side, the shorter edge, so they keep their proportions in a wide or tall box.
struct Box {
    double x, y, w, h;
    // Width and height stop at zero, so a margin too big for the box gives an empty box and not a
    // negative one: a 10 wide box inset by 6 becomes 0 wide, at x + 6.
    Box Inset(double d) const { return { x + d, y + d, std::max(0.0, w - 2 * d), std::max(0.0, h - 2 * d) }; }
    double Cx() const { return x + w / 2; }
    double Cy() const { return y + h / 2; }
    double Side() const { return std::min(w, h); }
};

// A plain substring test, so a word is also found inside a longer one ("lit" in "unlit"). Callers
// order their tests, or put a space before the word, to keep such texts apart.
bool Has(std::string_view text, std::string_view word) { return text.find(word) != std::string_view::npos; }

void Colour(cairo_t* cr, Pixel p, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, ((p >> 16) & 0xFF) / 255.0, ((p >> 8) & 0xFF) / 255.0, (p & 0xFF) / 255.0, alpha);
}

void Rounded(cairo_t* cr, Box b, double radius)
{
    // A radius over half the shorter edge would make the corner arcs overlap, so it is cut down: a
    // radius of 12 in a 40 x 10 box becomes 5, which gives round ends.
    radius = std::min({ radius, b.w / 2, b.h / 2 });
    // Without a new sub-path cairo_arc would draw a line from the current point to the start of
    // the first corner. The straight edges come from the same habit: each later arc is joined to
    // the end of the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, b.x + b.w - radius, b.y + radius, radius, -kPi / 2, 0);
    cairo_arc(cr, b.x + b.w - radius, b.y + b.h - radius, radius, 0, kPi / 2);
    cairo_arc(cr, b.x + radius, b.y + b.h - radius, radius, kPi / 2, kPi);
    cairo_arc(cr, b.x + radius, b.y + radius, radius, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
}

void Plate(cairo_t* cr, Box b, Pixel fill, Pixel border, double radius = 6)
{
    // A stroke lies half on either side of its path. With the path 1 inside the box, a border 2
    // wide covers the outermost two pixels and nothing is lost to the cell's clip.
    Rounded(cr, b.Inset(1), radius);
    Colour(cr, fill);
    // The path is kept after the fill because the border strokes the same outline.
    cairo_fill_preserve(cr);
    Colour(cr, border);
    cairo_set_line_width(cr, b.Side() >= 20 ? 2 : 1);
    cairo_stroke(cr);
}

bool Ascii(std::string_view text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass
    // as less than 0x80.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

void Font(cairo_t* cr, std::string_view text, bool bold, double size)
{
    // One non-ASCII byte moves the whole string to NanumGothic, which has Hangul, so a mixed text
    // is set in a single face.
    cairo_select_font_face(cr, Ascii(text) ? "Liberation Sans" : "NanumGothic", CAIRO_FONT_SLANT_NORMAL,
        bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// The size at which `text` fits `b` with its capitals filling `fill` of the
// height.
double FitSize(cairo_t* cr, const std::string& text, Box b, bool bold, double fill)
{
    // Starts from the height alone and shrinks only if the text is too wide. A box 102 x 36 with
    // fill 0.6 starts at size 30; if the text is then 150 wide, the room of 100 brings it down to
    // 20. The font stays selected at the starting size, so the caller has to select it again at
    // the size returned.
    double size = b.h * fill / 0.72; // capitals are about 0.72 of the size
    Font(cr, text, bold, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    const double room = std::max(1.0, b.w - 2);
    if (e.x_advance > room)
        size *= room / e.x_advance;
    // The floor wins over the fit: in a very small box the text may stick out and is left to the
    // clip.
    return std::max(size, 4.0);
}

// `text` centred in `b` at `size`; the baseline sits so that digits and
// capitals are centred, whatever the glyph.
void TextAt(cairo_t* cr, const std::string& text, Box b, Pixel colour, bool bold, double size)
{
    Font(cr, text, bold, size);
    cairo_text_extents_t e, cap;
    cairo_text_extents(cr, text.c_str(), &e);
    // The height comes from a "0" and not from the text, so that neighbouring frames share a
    // baseline even when one has a descender. In a box 30 high with a "0" of 14 the baseline lies
    // 22 down, and the digit fills 8 to 22.
    cairo_text_extents(cr, "0", &cap);
    Colour(cr, colour);
    cairo_move_to(cr, b.x + (b.w - e.x_advance) / 2, b.y + (b.h + cap.height) / 2);
    cairo_show_text(cr, text.c_str());
    // cairo_show_text leaves a current point behind the last glyph. Without this, a following
    // cairo_arc would begin with a line from there.
    cairo_new_path(cr);
}

void Text(cairo_t* cr, const std::string& text, Box b, Pixel colour, bool bold = true, double fill = 0.6)
{
    // Boxes that insets have shrunk to nothing arrive here too and are skipped before any
    // measuring.
    if (text.empty() || b.w < 2 || b.h < 2)
        return;
    TextAt(cr, text, b, colour, bold, FitSize(cr, text, b, bold, fill));
}

std::vector<std::string> SplitText(std::string_view text, std::string_view separator)
{
    // The result has at least one part: an empty text gives one empty string, and a separator at
    // the end adds an empty part. Callers rely on this when they divide a height by the number of
    // rows. The separator itself must not be empty, or start would not advance.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + separator.size();
    }
}

// --- pictograms, drawn in a square-ish box with the current line colour ---

void Line(cairo_t* cr, double x1, double y1, double x2, double y2)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

void Arrow(cairo_t* cr, double x1, double y1, double x2, double y2, double head)
{
    // The shaft runs right to the tip in the current line width. The head is filled separately,
    // with sides of length head set 0.5 radians off the shaft. From (0, 0) to (10, 0) with a head
    // of 4, its back corners lie near (6.5, 1.9) and (6.5, -1.9).
    Line(cr, x1, y1, x2, y2);
    const double a = std::atan2(y2 - y1, x2 - x1);
    cairo_move_to(cr, x2, y2);
    cairo_line_to(cr, x2 - head * std::cos(a - 0.5), y2 - head * std::sin(a - 0.5));
    cairo_line_to(cr, x2 - head * std::cos(a + 0.5), y2 - head * std::sin(a + 0.5));
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Triangle(cairo_t* cr, double x1, double y1, double x2, double y2, double x3, double y3)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_line_to(cr, x3, y3);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Handset(cairo_t* cr, Box b)
{
    const double s = b.Side();
    // The round cap and the thick line belong to this mark alone; restoring them keeps the arrows
    // and waves that Pictogram may add afterwards from inheriting them.
    cairo_save(cr);
    cairo_set_line_width(cr, s * 0.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Angles grow clockwise on the screen because y points down, so 0.55 to 0.95 pi is the lower
    // left part of a circle whose centre lies up and to the right of the box's.
    cairo_arc(cr, b.Cx() + s * 0.25, b.Cy() - s * 0.25, s * 0.5, kPi * 0.55, kPi * 0.95);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Speaker(cairo_t* cr, Box b)
{
    const double s = b.Side();
    const double x = b.Cx() - s * 0.45, y = b.Cy();
    cairo_move_to(cr, x, y - s * 0.15);
    cairo_line_to(cr, x + s * 0.2, y - s * 0.15);
    cairo_line_to(cr, x + s * 0.45, y - s * 0.4);
    cairo_line_to(cr, x + s * 0.45, y + s * 0.4);
    cairo_line_to(cr, x + s * 0.2, y + s * 0.15);
    cairo_line_to(cr, x, y + s * 0.15);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Person(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_arc(cr, b.Cx(), b.Cy() - s * 0.2, s * 0.18, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_arc(cr, b.Cx(), b.Cy() + s * 0.45, s * 0.35, kPi, 2 * kPi);
    cairo_fill(cr);
}

void Note(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_save(cr);
    cairo_translate(cr, b.Cx() - s * 0.12, b.Cy() + s * 0.25);
    // Stretching the coordinates turns the circle into a flat oval for the note's head. The scale
    // is undone before the stem, since it would also distort the pen.
    cairo_scale(cr, 1.3, 1.0);
    cairo_arc(cr, 0, 0, s * 0.13, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_set_line_width(cr, std::max(1.0, s * 0.08));
    Line(cr, b.Cx() + s * 0.04, b.Cy() + s * 0.25, b.Cx() + s * 0.04, b.Cy() - s * 0.38);
    Line(cr, b.Cx() + s * 0.04, b.Cy() - s * 0.38, b.Cx() + s * 0.3, b.Cy() - s * 0.2);
}

void Folder(cairo_t* cr, Box b)
{
    const double s = b.Side();
    const double x = b.Cx() - s * 0.42, y = b.Cy() - s * 0.3;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + s * 0.3, y);
    cairo_line_to(cr, x + s * 0.38, y + s * 0.1);
    cairo_line_to(cr, x + s * 0.84, y + s * 0.1);
    cairo_line_to(cr, x + s * 0.84, y + s * 0.62);
    cairo_line_to(cr, x, y + s * 0.62);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Disc(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_set_line_width(cr, std::max(1.0, s * 0.08));
    cairo_arc(cr, b.Cx(), b.Cy(), s * 0.4, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_arc(cr, b.Cx(), b.Cy(), s * 0.1, 0, 2 * kPi);
    cairo_fill(cr);
}

void Bluetooth(cairo_t* cr, Box b)
{
    const double s = b.Side();
    const double x = b.Cx(), y = b.Cy(), h = s * 0.4, w = s * 0.2;
    cairo_set_line_width(cr, std::max(1.0, s * 0.08));
    // One unbroken zigzag: from the upper left through the middle to the lower right, down to the
    // foot, up the spine to the top, out to the upper right and back through the middle to the
    // lower left.
    cairo_move_to(cr, x - w, y - h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_line_to(cr, x, y + h);
    cairo_line_to(cr, x, y - h);
    cairo_line_to(cr, x + w, y - h / 2);
    cairo_line_to(cr, x - w, y + h / 2);
    cairo_stroke(cr);
}

void Usb(cairo_t* cr, Box b)
{
    const double s = b.Side();
    const double x = b.Cx(), y = b.Cy();
    cairo_set_line_width(cr, std::max(1.0, s * 0.07));
    Line(cr, x - s * 0.4, y, x + s * 0.3, y);
    Triangle(cr, x + s * 0.45, y, x + s * 0.28, y - s * 0.1, x + s * 0.28, y + s * 0.1);
    cairo_arc(cr, x - s * 0.4, y, s * 0.09, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_move_to(cr, x - s * 0.2, y);
    cairo_line_to(cr, x - s * 0.05, y - s * 0.25);
    cairo_line_to(cr, x + s * 0.12, y - s * 0.25);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + s * 0.12, y - s * 0.31, s * 0.12, s * 0.12);
    cairo_fill(cr);
    cairo_move_to(cr, x - s * 0.05, y);
    cairo_line_to(cr, x + s * 0.08, y + s * 0.22);
    cairo_line_to(cr, x + s * 0.16, y + s * 0.22);
    cairo_stroke(cr);
    cairo_arc(cr, x + s * 0.2, y + s * 0.22, s * 0.06, 0, 2 * kPi);
    cairo_fill(cr);
}

void Aux(cairo_t* cr, Box b)
{
    const double s = b.Side();
    const double x = b.Cx(), y = b.Cy();
    cairo_rectangle(cr, x - s * 0.45, y - s * 0.12, s * 0.45, s * 0.24);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(1.0, s * 0.1));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    Line(cr, x, y, x + s * 0.4, y);
    // The cap goes back to Cairo's default so that marks drawn later in the same cell end square.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void Lock(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_rectangle(cr, b.Cx() - s * 0.32, b.Cy() - s * 0.05, s * 0.64, s * 0.45);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(1.5, s * 0.1));
    // The arc is not stroked here. Line starts a new sub-path without dropping it, and the stroke
    // in the first Line call draws the bow together with the right leg.
    cairo_arc(cr, b.Cx(), b.Cy() - s * 0.12, s * 0.2, kPi, 2 * kPi);
    Line(cr, b.Cx() + s * 0.2, b.Cy() - s * 0.12, b.Cx() + s * 0.2, b.Cy() - s * 0.05);
    Line(cr, b.Cx() - s * 0.2, b.Cy() - s * 0.12, b.Cx() - s * 0.2, b.Cy() - s * 0.05);
}

void Star(cairo_t* cr, Box b)
{
    const double s = b.Side() * 0.45;
    // Ten corners, 36 degrees apart from the top, alternate between the full radius and 0.45 of
    // it, which gives five points.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? s * 0.45 : s;
        const double a = -kPi / 2 + i * kPi / 5;
        if (i == 0)
            cairo_move_to(cr, b.Cx() + r * std::cos(a), b.Cy() + r * std::sin(a));
        else
            cairo_line_to(cr, b.Cx() + r * std::cos(a), b.Cy() + r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void Cross(cairo_t* cr, Box b, Pixel colour)
{
    const double s = b.Side() * 0.4;
    // Leaves its own colour set, so anything drawn after it must choose a colour again.
    Colour(cr, colour);
    cairo_set_line_width(cr, std::max(1.5, s * 0.25));
    Line(cr, b.Cx() - s, b.Cy() - s, b.Cx() + s, b.Cy() + s);
    Line(cr, b.Cx() - s, b.Cy() + s, b.Cx() + s, b.Cy() - s);
}

// The seated driver with the air's ways: face, feet, windscreen.
void Airflow(cairo_t* cr, const std::string& what, Box b, Pixel colour)
{
    // The figure is larger than the box's shorter edge and stands right of the middle to make room
    // for the arrows. Parts of it can pass the box and are bounded by the cell's clip.
    const double s = b.Side() * 1.3;
    const double x = b.Cx() + s * 0.2, y = b.Cy();
    Colour(cr, colour);
    cairo_set_line_width(cr, std::max(2.0, s * 0.08));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, x, y - s * 0.28, s * 0.1, 0, 2 * kPi); // head
    cairo_fill(cr);
    cairo_move_to(cr, x, y - s * 0.15); // back, seat, legs
    cairo_line_to(cr, x + s * 0.04, y + s * 0.12);
    cairo_line_to(cr, x - s * 0.2, y + s * 0.14);
    cairo_line_to(cr, x - s * 0.22, y + s * 0.4);
    cairo_stroke(cr);
    Colour(cr, kAccent);
    const double head = s * 0.14;
    // The three tests are independent, so a text naming several ways gets several arrows, and one
    // naming none, such as "empty", gets the driver alone.
    if (Has(what, "face"))
        Arrow(cr, x - s * 0.6, y - s * 0.26, x - s * 0.16, y - s * 0.26, head);
    if (Has(what, "feet"))
        Arrow(cr, x - s * 0.6, y + s * 0.1, x - s * 0.32, y + s * 0.34, head);
    if (Has(what, "windscreen")) {
        Colour(cr, colour);
        Line(cr, x - s * 0.7, y - s * 0.3, x - s * 0.45, y - s * 0.45);
        Colour(cr, kAccent);
        Arrow(cr, x - s * 0.45, y - s * 0.05, x - s * 0.6, y - s * 0.35, head);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    if (Has(what, "AUTO"))
        Text(cr, "AUTO", Box { b.x, b.y + b.h * 0.72, b.w * 0.5, b.h * 0.26 }, colour);
}

// A car seen from the side, the air coming in or turning inside.
void Intake(cairo_t* cr, bool outside, Box b, Pixel colour)
{
    const double s = b.Side();
    const double x = b.Cx(), y = b.Cy() + s * 0.1;
    Colour(cr, colour);
    cairo_set_line_width(cr, std::max(1.5, s * 0.07));
    cairo_move_to(cr, x - s * 0.7, y + s * 0.2);
    cairo_line_to(cr, x - s * 0.7, y);
    cairo_line_to(cr, x - s * 0.35, y - s * 0.3);
    cairo_line_to(cr, x + s * 0.35, y - s * 0.3);
    cairo_line_to(cr, x + s * 0.7, y);
    cairo_line_to(cr, x + s * 0.7, y + s * 0.2);
    cairo_stroke(cr);
    Colour(cr, kAccent);
    if (outside) {
        Arrow(cr, x - s * 0.9, y - s * 0.45, x - s * 0.1, y - s * 0.05, s * 0.18);
    } else {
        // Three quarters of a circle, left open near the upper right, where the triangle makes it
        // an arrow turning on itself.
        cairo_arc(cr, x, y - s * 0.02, s * 0.16, kPi * 0.2, kPi * 1.7);
        cairo_stroke(cr);
        Triangle(cr, x + s * 0.22, y - s * 0.2, x + s * 0.06, y - s * 0.26, x + s * 0.16, y - s * 0.05);
    }
}

void Repeat(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_set_line_width(cr, std::max(1.5, s * 0.1));
    cairo_arc(cr, b.Cx(), b.Cy(), s * 0.32, kPi * 0.1, kPi * 1.75);
    cairo_stroke(cr);
    // The arrowhead is placed where the arc ends. At 1.75 pi, with s = 100, that is about 23 right
    // of and 23 above the middle.
    const double a = kPi * 1.75;
    const double x = b.Cx() + s * 0.32 * std::cos(a), y = b.Cy() + s * 0.32 * std::sin(a);
    Triangle(cr, x + s * 0.2, y, x - s * 0.05, y - s * 0.18, x - s * 0.02, y + s * 0.18);
}

void Shuffle(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_set_line_width(cr, std::max(1.5, s * 0.09));
    Arrow(cr, b.Cx() - s * 0.4, b.Cy() - s * 0.25, b.Cx() + s * 0.4, b.Cy() + s * 0.25, s * 0.2);
    Arrow(cr, b.Cx() - s * 0.4, b.Cy() + s * 0.25, b.Cx() + s * 0.4, b.Cy() - s * 0.25, s * 0.2);
}

void Waves(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_set_line_width(cr, std::max(1.0, s * 0.08));
    cairo_arc(cr, b.Cx() - s * 0.3, b.Cy() + s * 0.3, s * 0.1, 0, 2 * kPi);
    cairo_fill(cr);
    for (double r : { 0.3, 0.5, 0.7 }) {
        // A quarter circle from straight up to straight right, around the dot in the lower left
        // corner.
        cairo_arc(cr, b.Cx() - s * 0.3, b.Cy() + s * 0.3, s * r, -kPi / 2, 0);
        cairo_stroke(cr);
    }
}

void Pen(cairo_t* cr, Box b)
{
    const double s = b.Side();
    cairo_set_line_width(cr, std::max(2.0, s * 0.16));
    Line(cr, b.Cx() + s * 0.3, b.Cy() - s * 0.3, b.Cx() - s * 0.15, b.Cy() + s * 0.15);
    Triangle(cr, b.Cx() - s * 0.22, b.Cy() + s * 0.08, b.Cx() - s * 0.08, b.Cy() + s * 0.22, b.Cx() - s * 0.35,
        b.Cy() + s * 0.35);
}

// Play modes: folder, shuffle and repeat marks side by side, with "1" or
// "ALL" when the mode says so.
bool PlayMode(cairo_t* cr, const std::string& what, Box b, Pixel colour)
{
    // The marks appear in this fixed order whatever the order of the words in the text. Pictogram
    // calls in only for texts with "repeat" or "shuffle", so there is at least one mark and the
    // division by parts below is sound.
    std::vector<void (*)(cairo_t*, Box)> marks;
    if (Has(what, "folder"))
        marks.push_back(Folder);
    if (Has(what, "shuffle"))
        marks.push_back(Shuffle);
    if (Has(what, "repeat"))
        marks.push_back(Repeat);
    // The space before each word keeps it from matching in the middle of another. "repeat all"
    // makes two parts, the mark and "ALL", so a box 60 wide gives each of them 30.
    const std::string word = Has(what, " one") ? "1" : Has(what, " all") ? "ALL" : "";
    const double parts = static_cast<double>(marks.size()) + (word.empty() ? 0 : 1);
    const double w = b.w / parts;
    double x = b.x;
    for (auto mark : marks) {
        Colour(cr, colour);
        mark(cr, Box { x, b.y, w, b.h });
        x += w;
    }
    if (!word.empty())
        Text(cr, word, Box { x, b.y, w, b.h }, colour);
    return true;
}

// The named symbol in `b`; false when the text names none.
bool Pictogram(cairo_t* cr, const std::string& what, Box b, Pixel colour)
{
    // The first matching test wins, and most of them look for substrings, so a text with two known
    // words depends on the order here. A new symbol whose name contains an older one must be
    // tested before it. True means that the text has been dealt with, even if nothing was drawn,
    // as for "none".
    Colour(cr, colour);
    const double s = b.Side();
    if (Has(what, "repeat") || Has(what, "shuffle"))
        return PlayMode(cr, what, b, colour);
    if (Has(what, "pen")) {
        Pen(cr, b);
        return true;
    }
    // A handset with waves is left for the handset branch, which draws its own waves beside the
    // receiver.
    if (Has(what, "waves") && !Has(what, "handset")) {
        Waves(cr, b);
        return true;
    }
    if (what == "auto store") {
        cairo_set_line_width(cr, std::max(1.5, s * 0.08));
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.42, 0, 2 * kPi);
        cairo_stroke(cr);
        Text(cr, "A", b.Inset(s * 0.2), colour);
        return true;
    }
    if (Has(what, "face") || Has(what, "feet") || Has(what, "windscreen")) {
        Airflow(cr, what, b, colour);
        return true;
    }
    if (what == "empty") {
        // The driver without arrows, in the dim colour instead of the caller's.
        Airflow(cr, what, b, kDim);
        return true;
    }
    if (what == "none") // a frame the painters show when there is nothing to mark
        return true;
    if (Has(what, "outside air") || Has(what, "recirculation")) {
        Intake(cr, Has(what, "outside"), b, colour);
        return true;
    }
    if (Has(what, "usb")) {
        Usb(cr, b);
    } else if (Has(what, "aux") || Has(what, "plug")) {
        if (Has(what, "disc")) {
            // Disc and plug overlap by a tenth of the width, as the disc gets the left 60 percent
            // and the plug the right half.
            Disc(cr, Box { b.x, b.y, b.w * 0.6, b.h });
            Colour(cr, colour);
            Aux(cr, Box { b.x + b.w * 0.5, b.y, b.w * 0.5, b.h });
        } else {
            Aux(cr, b);
        }
    } else if (Has(what, "mute")) {
        // Tested before the plain speaker, so a text with both words gets the red cross and not
        // the sound waves.
        Speaker(cr, b);
        Cross(cr, Box { b.Cx() + s * 0.05, b.y, s * 0.5, b.h }, kRed);
    } else if (Has(what, "speaker")) {
        Speaker(cr, b);
        cairo_set_line_width(cr, std::max(1.0, s * 0.07));
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.25, -0.7, 0.7);
        cairo_stroke(cr);
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.4, -0.7, 0.7);
        cairo_stroke(cr);
        if (Has(what, "scale")) {
            for (int i = 0; i < 10; ++i) {
                // Ten unlit steps from 30 percent of the width, 6.5 percent apart; the last one
                // ends at 92 percent, inside the box.
                const double bx = b.x + b.w * 0.3 + i * b.w * 0.065;
                cairo_rectangle(cr, bx, b.y + b.h * 0.7, b.w * 0.035, b.h * 0.2);
                Colour(cr, kUnlit);
                cairo_fill(cr);
            }
        }
    } else if (Has(what, "lock")) {
        Lock(cr, b);
    } else if (Has(what, "bluetooth")) {
        Bluetooth(cr, b);
        if (Has(what, "down"))
            Arrow(cr, b.Cx() + s * 0.35, b.Cy() - s * 0.2, b.Cx() + s * 0.35, b.Cy() + s * 0.35, s * 0.2);
    } else if (Has(what, "microphone")) {
        cairo_set_line_width(cr, std::max(1.5, s * 0.08));
        Rounded(cr, Box { b.Cx() - s * 0.12, b.Cy() - s * 0.4, s * 0.24, s * 0.5 }, s * 0.12);
        cairo_fill(cr);
        cairo_arc(cr, b.Cx(), b.Cy() - s * 0.02, s * 0.22, 0, kPi);
        cairo_stroke(cr);
        Line(cr, b.Cx(), b.Cy() + s * 0.2, b.Cx(), b.Cy() + s * 0.4);
        if (Has(what, "crossed"))
            Cross(cr, b, Has(what, "red") ? kRed : kAccent);
    } else if (Has(what, "handset")) {
        Handset(cr, b);
        // The spaces before "out" and "in" make the word start there, so letters inside another
        // word draw no arrow. Outgoing points away from the receiver and incoming towards it,
        // along the same line.
        if (Has(what, " out"))
            Arrow(cr, b.Cx() + s * 0.05, b.Cy() + s * 0.25, b.Cx() + s * 0.45, b.Cy() + s * 0.25, s * 0.2);
        if (Has(what, " in"))
            Arrow(cr, b.Cx() + s * 0.45, b.Cy() + s * 0.25, b.Cx() + s * 0.05, b.Cy() + s * 0.25, s * 0.2);
        if (Has(what, "missed"))
            Text(cr, "?", Box { b.Cx(), b.Cy(), s * 0.5, s * 0.5 }, colour);
        if (Has(what, "waves")) {
            cairo_set_line_width(cr, 1.5);
            cairo_arc(cr, b.Cx() - s * 0.1, b.Cy() + s * 0.1, s * 0.4, -1.3, -0.3);
            cairo_stroke(cr);
        }
        if (Has(what, "dots")) {
            for (int i = 0; i < 3; ++i) {
                // The dots stand 0.6, 0.8 and 1.0 of the shorter edge to the right of the middle,
                // so they need a frame more than twice as wide as high.
                cairo_arc(cr, b.Cx() + s * (0.6 + 0.2 * i), b.Cy(), s * 0.05, 0, 2 * kPi);
                cairo_fill(cr);
            }
        }
    } else if (Has(what, "phone dots")) {
        // Three groups share a wide box: the handset in the left 30 percent, four dots from 38 to
        // 59 percent, and four text lines in the part starting at 68 percent.
        const Box left { b.x, b.y, b.w * 0.3, b.h };
        Handset(cr, left.Inset(b.h * 0.2));
        for (int i = 0; i < 4; ++i) {
            cairo_arc(cr, b.x + b.w * (0.38 + 0.07 * i), b.Cy(), b.h * 0.05, 0, 2 * kPi);
            cairo_fill(cr);
        }
        const Box right = Box { b.x + b.w * 0.68, b.y, b.w * 0.3, b.h }.Inset(b.h * 0.2);
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < 4; ++i)
            Line(cr, right.x, right.y + right.h * (0.15 + 0.23 * i), right.x + right.w,
                right.y + right.h * (0.15 + 0.23 * i));
    } else if (Has(what, "play") && !Has(what, "list")) {
        // A text with "list" in it skips this branch, so "playlist" can reach the list lines
        // further down.
        Triangle(
            cr, b.Cx() - s * 0.25, b.Cy() - s * 0.35, b.Cx() - s * 0.25, b.Cy() + s * 0.35, b.Cx() + s * 0.35, b.Cy());
    } else if (Has(what, "pause")) {
        cairo_rectangle(cr, b.Cx() - s * 0.3, b.Cy() - s * 0.35, s * 0.2, s * 0.7);
        cairo_rectangle(cr, b.Cx() + s * 0.1, b.Cy() - s * 0.35, s * 0.2, s * 0.7);
        cairo_fill(cr);
    } else if (what == "dot red") {
        Colour(cr, kRed);
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.3, 0, 2 * kPi);
        cairo_fill(cr);
    } else if (Has(what, "rewind") || Has(what, "forward")) {
        // The sign mirrors both triangles about the middle. With s = 100, forward has its bases at
        // -30 and 5 and its tips at 0 and 35; rewind has bases at 30 and -5 and tips at 0 and -35.
        const double d = Has(what, "rewind") ? -1 : 1;
        for (double o : { -0.3, 0.05 })
            Triangle(cr, b.Cx() + s * o * d, b.Cy() - s * 0.3, b.Cx() + s * o * d, b.Cy() + s * 0.3,
                b.Cx() + s * (o + 0.3) * d, b.Cy());
    } else if (Has(what, "arrow")) {
        // An arrow without "down" points up: the sign turns the base and the tip over together.
        const double d = Has(what, "down") ? 1 : -1;
        Triangle(cr, b.Cx() - s * 0.3, b.Cy() - s * 0.15 * d, b.Cx() + s * 0.3, b.Cy() - s * 0.15 * d, b.Cx(),
            b.Cy() + s * 0.2 * d);
    } else if (Has(what, "note")) {
        Note(cr, b);
        if (Has(what, "lines")) {
            cairo_set_line_width(cr, 1.5);
            Line(cr, b.x + 1, b.Cy() + s * 0.38, b.x + b.w - 1, b.Cy() + s * 0.38);
        }
    } else if (Has(what, "folder")) {
        Folder(cr, b);
    } else if (Has(what, "disc")) {
        Disc(cr, b);
    } else if (Has(what, "person")) {
        Person(cr, b);
    } else if (Has(what, "star")) {
        Star(cr, b);
    } else if (Has(what, "album")) {
        cairo_rectangle(cr, b.Cx() - s * 0.38, b.Cy() - s * 0.38, s * 0.76, s * 0.76);
        cairo_fill(cr);
        // The hole is painted in the screen colour and not cut out, so on a keyed sheet it stays
        // opaque instead of turning into the key. The windows of "office" work the same way.
        Colour(cr, kScreen);
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.2, 0, 2 * kPi);
        cairo_fill(cr);
    } else if (Has(what, "list")) {
        cairo_set_line_width(cr, std::max(1.0, s * 0.1));
        for (int i = 0; i < 3; ++i)
            Line(cr, b.Cx() - s * 0.35, b.Cy() + s * (-0.25 + 0.25 * i), b.Cx() + s * 0.35,
                b.Cy() + s * (-0.25 + 0.25 * i));
    } else if (Has(what, "house")) {
        Triangle(cr, b.Cx() - s * 0.4, b.Cy(), b.Cx() + s * 0.4, b.Cy(), b.Cx(), b.Cy() - s * 0.4);
        cairo_rectangle(cr, b.Cx() - s * 0.28, b.Cy(), s * 0.56, s * 0.38);
        cairo_fill(cr);
    } else if (Has(what, "mobile")) {
        Rounded(cr, Box { b.Cx() - s * 0.2, b.Cy() - s * 0.4, s * 0.4, s * 0.8 }, s * 0.08);
        cairo_fill(cr);
    } else if (Has(what, "office")) {
        cairo_rectangle(cr, b.Cx() - s * 0.3, b.Cy() - s * 0.4, s * 0.6, s * 0.8);
        cairo_fill(cr);
        Colour(cr, kScreen);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j) {
                cairo_rectangle(cr, b.Cx() + s * (-0.2 + 0.25 * j), b.Cy() + s * (-0.3 + 0.22 * i), s * 0.12, s * 0.12);
                cairo_fill(cr);
            }
    } else if (Has(what, "speaker")) {
        Speaker(cr, b);
    } else if (Has(what, "exclamation") || Has(what, "question")) {
        cairo_set_line_width(cr, std::max(2.0, s * 0.07));
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.42, 0, 2 * kPi);
        cairo_stroke(cr);
        Text(cr, Has(what, "question") ? "?" : "!", b.Inset(s * 0.2), colour);
    } else if (Has(what, "seats")) {
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < 4; ++i) {
            // i % 2 is the column and i / 2 the row, so the four seats go left to right, front row
            // first.
            Rounded(cr,
                Box { b.Cx() + (i % 2 ? s * 0.08 : -s * 0.38), b.Cy() + (i / 2 ? s * 0.08 : -s * 0.38), s * 0.3,
                    s * 0.3 },
                4);
            cairo_stroke(cr);
        }
    } else if (Has(what, "reading")) {
        // The text must end in its step number, counted from 1. The lit quarter of the ring begins
        // 60 degrees further round for each step: "reading 3" gives step 2, an arc from 120 to 210
        // degrees.
        const int step = what.back() - '1';
        cairo_set_line_width(cr, s * 0.08);
        Colour(cr, kUnlit);
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.3, 0, 2 * kPi);
        cairo_stroke(cr);
        Colour(cr, kAccent);
        cairo_arc(cr, b.Cx(), b.Cy(), s * 0.3, step * kPi / 3, step * kPi / 3 + kPi / 2);
        cairo_stroke(cr);
    } else {
        // Nothing has been drawn at this point, only the colour set, so the caller can write the
        // text in the same box instead.
        return false;
    }
    return true;
}

// --- one frame of each kind ---

struct Part {
    std::string text;
    double width { 0 }; // 0: a share of what is left
    bool lit { false };
    bool dimmed { false };
};

// Reads one row of the button notation: leading "*" for lit and "~" for dimmed, then the text,
// then "@" and a width. "*FM@120|AM" gives a lit "FM" 120 wide and an "AM" that shares what is
// left.
std::vector<Part> Parts(const std::string& row)
{
    std::vector<Part> parts;
    for (std::string text : SplitText(row, "|")) {
        Part part;
        // Both marks may be given, in either order. A "*" that is the whole remaining text is the
        // key's label and stays, so "~*" is a dimmed star key.
        while (!text.empty() && (text[0] == '*' || text[0] == '~') && text != "*") {
            (text[0] == '*' ? part.lit : part.dimmed) = true;
            text.erase(0, 1);
        }
        // The last "@" counts, so an earlier one stays in the label, and an "@" at the very end is
        // ordinary text. A width that is no number reads as 0, which means a share.
        if (const auto at = text.rfind('@'); at != std::string::npos && at + 1 < text.size()) {
            part.width = std::atof(text.c_str() + at + 1);
            text.erase(at);
        }
        part.text = text;
        parts.push_back(std::move(part));
    }
    return parts;
}

// Rows of buttons ("/" between rows, "|" between buttons).
void Buttons(cairo_t* cr, const std::string& text, Box b, bool keyed)
{
    const std::vector<std::string> rows = SplitText(text, "/");
    const double rowHeight = b.h / static_cast<double>(rows.size());
    // On a keyed sheet the gaps between the plates must stay unpainted, or Pixels could not give
    // them the key colour.
    if (!keyed) {
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        Colour(cr, kScreen);
        cairo_fill(cr);
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::vector<Part> parts = Parts(rows[r]);
        double fixed = 0;
        int shared = 0;
        for (const Part& p : parts) {
            fixed += p.width;
            shared += p.width == 0;
        }
        // What the fixed widths leave is split evenly among the others. In a row 300 wide,
        // "A@100|B|C" has fixed 100 and shared 2, so B and C get 100 each. If the fixed widths
        // already fill the row, the share is 0.
        const double share = shared ? std::max(0.0, b.w - fixed) / shared : 0;
        double x = b.x;
        for (const Part& p : parts) {
            const double w = p.width > 0 ? p.width : share;
            const Box cell = Box { x, b.y + rowHeight * static_cast<double>(r), w, rowHeight }.Inset(2);
            // When a key is marked both ways, lit decides the plate, while dimmed decides the
            // colour of its words.
            Plate(cr, cell, p.lit ? kAccent : p.dimmed ? kPanel : kButton, p.lit ? kAccent : kBorder, 8);
            if (p.text == "←") {
                Colour(cr, kText);
                cairo_set_line_width(cr, 3);
                // The start lies right of the middle and the end left of it, so the arrow points
                // left. Its length follows the key's height, which keeps it the same on wide and
                // narrow keys.
                Arrow(cr, cell.Cx() + cell.h * 0.3, cell.Cy(), cell.Cx() - cell.h * 0.3, cell.Cy(), cell.h * 0.25);
            } else if (p.text.size() == 1 && cell.w > 2 * cell.h) {
                // A key's number at the left end: the rest holds what the key stores.
                Text(cr, p.text, Box { cell.x + 4, cell.y, cell.h * 0.7, cell.h }, p.lit ? kText : kAccent, true, 0.5);
            } else if (p.text != "-" && !Pictogram(cr, p.text, cell.Inset(cell.h * 0.2), kText)) {
                // Pictogram has already been tried in the condition above and drew nothing; the
                // words get more room than a symbol would.
                Text(cr, p.text, cell.Inset(4), p.dimmed ? kDim : kText, true, 0.42);
            }
            x += w;
        }
    }
}

void Lamp(cairo_t* cr, const std::string& text, Box b, bool keyed)
{
    const bool onAccent = Has(text, "on accent");
    // The ground is painted even on keyed sheets, since this lamp belongs on an accent plate and
    // its edges should blend with that colour.
    if (onAccent) {
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        Colour(cr, kAccent);
        cairo_fill(cr);
    }
    const double s = b.Side();
    if (Has(text, "ticked") || Has(text, "clear")) {
        Rounded(cr, b.Inset(s * 0.2), 3);
        // On an accent ground the box takes the screen colour so that it stands out from what is
        // around it.
        Colour(cr, onAccent ? kScreen : kPanel);
        cairo_fill_preserve(cr);
        Colour(cr, kText);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (Has(text, "ticked")) {
            Colour(cr, kLit);
            cairo_set_line_width(cr, std::max(2.0, s * 0.12));
            cairo_move_to(cr, b.x + b.w * 0.3, b.Cy());
            cairo_line_to(cr, b.Cx() - s * 0.05, b.y + b.h * 0.68);
            cairo_line_to(cr, b.x + b.w * 0.72, b.y + b.h * 0.3);
            cairo_stroke(cr);
        }
        return;
    }
    if (Has(text, "lit") || text == "dot" || text == "marker") {
        // "unlit" contains "lit", so both texts come into this branch and are told apart here.
        // "dot" and "marker" count as lit.
        const bool lit = !Has(text, "unlit");
        if (text == "marker")
            Rounded(cr, b.Inset(2), 3);
        else
            cairo_arc(cr, b.Cx(), b.Cy(), s * 0.42, 0, 2 * kPi);
        Colour(cr, lit ? kLit : kUnlit);
        cairo_fill_preserve(cr);
        Colour(cr, lit ? kText : kDim);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        return;
    }
    if (!keyed) {
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        Colour(cr, kScreen);
        cairo_fill(cr);
        Plate(cr, b, kPanel, kBorder, 5);
    }
    // Leaves the bare plate on an unkeyed sheet, and nothing at all on a keyed one.
    if (text == "blank")
        return;
    // Below 2.2 times its height there is no room for a dot beside the word. At a height of 20 the
    // limit is 44: a lamp 40 wide shows the word alone, one 60 wide the dot and the word.
    if (b.w < 2.2 * b.h) {
        Text(cr, text, b.Inset(3), kLit, true, 0.5);
        return;
    }
    // A lamp with its word: a green dot and the word lit.
    cairo_arc(cr, b.x + b.h * 0.5, b.Cy(), b.h * 0.16, 0, 2 * kPi);
    Colour(cr, kLit);
    cairo_fill(cr);
    Text(cr, text, Box { b.x + b.h * 0.8, b.y, b.w - b.h * 1.0, b.h }, kLit, true, 0.55);
}

void Icon(cairo_t* cr, const std::string& text, Box b, bool keyed)
{
    // The colour words in the text choose the ground and the symbol's colour before the symbol is
    // looked up. The longer phrases are tested first, because "on accent" and "handset red" can
    // also contain "red" or "yellow".
    Pixel colour = kText;
    if (Has(text, "on accent")) {
        Rounded(cr, b, 3);
        Colour(cr, kAccent);
        cairo_fill(cr);
        colour = Has(text, "red") ? kRed : kYellow;
    } else if (Has(text, "handset red")) {
        // Here the red is the ground, and the symbol keeps the text colour to stay readable on it.
        Rounded(cr, b.Inset(1), 4);
        Colour(cr, 0x8E1E1A);
        cairo_fill(cr);
    } else if (Has(text, "yellow")) {
        colour = kYellow;
    } else if (Has(text, "red")) {
        colour = kRed;
    } else if (!keyed && b.Side() >= 40) {
        Plate(cr, b, kPanel, kBorder, 10);
    }
    // From 40 pixels up the margin is a fifth of the shorter edge, to keep clear of the plate
    // drawn at that size; smaller icons use most of their room.
    const Box inner = b.Inset(b.Side() * (b.Side() >= 40 ? 0.2 : 0.1));
    if (!Pictogram(cr, text, inner, colour)) {
        // No symbol has this name, so the text itself is shown without its colour words.
        // Everything from the colour word on is cut: "mix red" becomes "MIX".
        std::string words = text;
        for (const char* colourWord : { " yellow on accent", " red on accent", " yellow", " red" })
            if (const auto at = words.find(colourWord); at != std::string::npos)
                words.erase(at);
        // The cast is needed because toupper is undefined for negative values other than EOF,
        // which a signed char above 0x7F would give.
        std::transform(words.begin(), words.end(), words.begin(),
            [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        Text(cr, words, b.Inset(2), colour, true, 0.45);
    }
}

void Graph(cairo_t* cr, const Sheet& sheet, const std::string& text, Box b)
{
    // Fan graphs stand on the screen, the other bars on panels.
    const bool fan = text.size() == 1 && text[0] >= '0' && text[0] <= '8';
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    Colour(cr, fan ? kScreen : kPanel);
    if (!sheet.keyed)
        cairo_fill(cr);
    // On a keyed sheet the rectangle above was not filled and is still in the path; left there, it
    // would be painted with the next shape.
    cairo_new_path(cr);
    if (fan) {
        // Fan speed n: n of eight rising bars lit, a fan at the left of the bar's.
        const int level = text[0] - '0';
        Box bars = b.Inset(b.Side() * 0.12);
        if (b.w > 2 * b.h) {
            Colour(cr, kText);
            const Box fan { b.x, b.y, b.h, b.h };
            for (int i = 0; i < 3; ++i) {
                // Each blade is a circle squeezed to an ellipse and turned by a third of a circle.
                // Cairo's saved state does not include the path, so the blade survives the restore
                // and is filled after it.
                cairo_save(cr);
                cairo_translate(cr, fan.Cx(), fan.Cy());
                cairo_rotate(cr, i * 2 * kPi / 3);
                cairo_scale(cr, 1.0, 0.45);
                cairo_arc(cr, fan.h * 0.2, 0, fan.h * 0.2, 0, 2 * kPi);
                cairo_restore(cr);
                cairo_fill(cr);
            }
            bars = Box { b.x + b.h * 1.1, b.y + b.h * 0.15, b.w - b.h * 1.2, b.h * 0.7 };
        }
        const double step = bars.w / 8;
        for (int i = 0; i < 8; ++i) {
            // Bars rise from about 39 percent of the height for the first to the full height for
            // the eighth, and stand on a common base line.
            const double h = bars.h * (0.3 + 0.7 * (i + 1) / 8.0);
            Rounded(cr, Box { bars.x + step * i + step * 0.15, bars.y + bars.h - h, step * 0.7, h }, 2);
            // The level is the number of lit bars: "0" lights none, "3" the first three, "8" the
            // whole row.
            Colour(cr, i < level ? kAccent : kUnlit);
            cairo_fill(cr);
        }
        return;
    }
    if (text == "empty" || text == "full" || text == "scale full" || text == "segments") {
        const bool steps = text == "scale full" || text == "segments";
        if (steps) {
            const double pitch = text == "segments" ? 6 : 3;
            // The blocks are one pixel narrower than their pitch, which leaves the gap between
            // them. The loop stops when less than half a pitch is left, and a last block that
            // passes the edge is cut by the clip.
            for (double x = b.x; x + pitch / 2 < b.x + b.w; x += pitch) {
                cairo_rectangle(cr, x, b.y + 2, pitch - 1, b.h - 4);
                Colour(cr, text == "segments" ? kLit : kAccent);
                cairo_fill(cr);
            }
            return;
        }
        Rounded(cr, b.Inset(2), b.h / 2);
        Colour(cr, text == "full" ? kAccent : kUnlit);
        cairo_fill(cr);
        return;
    }
    if (text == "speaker scale") {
        Plate(cr, b, kPanel, kBorder, 6);
        Colour(cr, kText);
        Speaker(cr, Box { b.x + 4, b.y, b.h, b.h }.Inset(3));
        Rounded(cr, Box { b.x + b.h + 10, b.Cy() - 3, b.w - b.h - 18, 6 }, 3);
        Colour(cr, kUnlit);
        cairo_fill(cr);
        return;
    }
    if (text == "thumb" || text == "track" || text == "knob") {
        // The corner radius is half the width, which suits upright bars; Rounded lowers it where
        // the shape is flatter.
        Rounded(cr, Box { b.x, b.y + 1, b.w, b.h - 2 }, b.w / 2);
        Colour(cr, text == "track" ? kUnlit : text == "knob" ? kText : kAccent);
        cairo_fill(cr);
        return;
    }
    // Bars: an accent band, or a track with its marks.
    const bool accent = Has(text, "accent") || Has(text, "rows");
    if (Has(text, "rows")) {
        for (int r = 0; r < 3; ++r) {
            // Three rows of equal height, with an accent head 68 wide on the left and a plain
            // button across the rest.
            const Box row { b.x, b.y + b.h * r / 3, b.w, b.h / 3 };
            Plate(cr, Box { row.x, row.y, 68, row.h }, kAccent, kAccent, 5);
            Plate(cr, Box { row.x + 68, row.y, row.w - 68, row.h }, kButton, kAccent, 5);
        }
        return;
    }
    Plate(cr, b, accent ? kAccent : kButton, accent ? kAccent : kBorder, b.h / 3);
    if (Has(text, "marks")) {
        Colour(cr, kAccent);
        cairo_set_line_width(cr, 2);
        for (int i = 0; i < 5; ++i) {
            // Five marks at 10, 30, 50, 70 and 90 percent of the width.
            const double x = b.x + b.w * (0.1 + 0.2 * i);
            Line(cr, x, b.y + b.h * 0.25, x, b.y + b.h * 0.75);
        }
    }
}

// The cases are tried in a fixed order, and most of them return as soon as they have drawn. The
// width decides first: from 700 a cell is a screen or a bar, below that a panel with a plate of
// its own.
void Panel(cairo_t* cr, const Sheet& sheet, std::size_t cell, Box b)
{
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    Colour(cr, kScreen);
    cairo_fill(cr);
    // A cell without a frame text is no error and counts as empty, which leaves the ground and the
    // plate.
    const std::string text = cell < sheet.frames.size() ? sheet.frames[cell] : std::string();
    // A leading digit marks the placed notation, whose items begin with an X coordinate. A title
    // must therefore not start with a digit.
    const bool placed = !text.empty() && std::isdigit(static_cast<unsigned char>(text[0]));
    // Screens and bars: the screen colour, a rule along the edge; the
    // pictures on them keep the same ground.
    if (b.w >= 700) {
        Colour(cr, kBorder);
        cairo_set_line_width(cr, 2);
        if (b.h >= 400)
            Rounded(cr, b.Inset(6), 12);
        else
            cairo_rectangle(cr, b.x, b.y + 1, b.w, 0);
        cairo_stroke(cr);
        // rfind from position 0 is a prefix test. The numbers are an offset and a width inside the
        // cell; without both, no inset is drawn.
        if (text.rfind("inset ", 0) == 0) {
            double x = 0, w = 0;
            if (std::sscanf(text.c_str(), "inset %lf %lf", &x, &w) == 2)
                Plate(cr, Box { b.x + x, b.y, w, b.h }.Inset(2), kPanel, kAccent, 6);
        }
        // On a wide cell the placed parts are the one form that continues below; titles and tiles
        // are for the smaller panels.
        if (!placed)
            return;
    }
    // A set point while the unit is off: only its place, dashed.
    if (Has(sheet.shows, "while")) {
        Colour(cr, kBorder);
        const double dashes[] = { 3, 3 };
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_set_line_width(cr, 1);
        Rounded(cr, b.Inset(3.5), 6);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    if (b.w < 700)
        Plate(cr, b, kPanel, kBorder, std::min(12.0, b.Side() / 4));
    if (text.rfind("inset ", 0) == 0) {
        double x = 0, w = 0;
        if (std::sscanf(text.c_str(), "inset %lf %lf", &x, &w) == 2)
            Plate(cr, Box { b.x + x, b.y, w, b.h }.Inset(2), kButton, kAccent, 6);
        return;
    }
    if (placed) {
        // Placed parts "X,Y,W,H:what" separated by " & ": "[text]" a button,
        // "=bar" a track, "=lamp" an unlit lamp, "=box" a value box, "=grid"
        // the seats, "=pad" four quadrants, "=cursor" an accent outline,
        // "=selected" an accent plate, other text a label.
        for (const std::string& item : SplitText(text, " & ")) {
            Box at {};
            // An item without a colon or with fewer than four numbers is passed over, and the
            // others are still drawn.
            const auto colon = item.find(':');
            if (colon == std::string::npos
                || std::sscanf(item.c_str(), "%lf,%lf,%lf,%lf", &at.x, &at.y, &at.w, &at.h) != 4)
                continue;
            // Positions are written relative to the cell. In a cell at (200, 0),
            // "10,20,100,40:[OK]" puts a button at (210, 20).
            at.x += b.x;
            at.y += b.y;
            const std::string what = item.substr(colon + 1);
            if (what.size() > 2 && what.front() == '[' && what.back() == ']') {
                Plate(cr, at.Inset(3), kButton, kBorder, 8);
                // Tall buttons keep their upper part for the lamp.
                const Box words = at.h >= 60 ? Box { at.x, at.y + at.h * 0.45, at.w, at.h * 0.5 } : at;
                // A tall button has a lower fill because its words already sit in a strip of half
                // the button's height.
                Text(cr, what.substr(1, what.size() - 2), words.Inset(6), kText, true, at.h >= 60 ? 0.5 : 0.6);
            } else if (what == "=bar") {
                Plate(cr, Box { at.x, at.Cy() - 6, at.w, 12 }, kButton, kBorder, 6);
            } else if (what == "=lamp") {
                cairo_arc(cr, at.Cx(), at.Cy(), at.Side() * 0.42, 0, 2 * kPi);
                Colour(cr, kUnlit);
                cairo_fill(cr);
            } else if (what == "=box") {
                Plate(cr, at, kScreen, kBorder, 4);
            } else if (what == "=pad") {
                for (int q = 0; q < 4; ++q)
                    Plate(cr, Box { at.x + at.w / 2 * (q % 2), at.y + at.h / 2 * (q / 2), at.w / 2, at.h / 2 }.Inset(2),
                        kButton, kBorder, 4);
            } else if (what == "=cursor") {
                Rounded(cr, at.Inset(1.5), 6);
                Colour(cr, kAccent);
                cairo_set_line_width(cr, 3);
                cairo_stroke(cr);
            } else if (what == "=selected") {
                Plate(cr, at.Inset(1), kAccent, kAccent, 6);
            } else if (what == "=grid") {
                Colour(cr, kDim);
                Pictogram(cr, "seats", at.Inset(at.Side() * 0.1), kDim);
            } else {
                // The fill shrinks as the box grows, so that capitals stay at most about 16 pixels
                // high. A box 20 high uses 0.6, which is 12 pixels; one 80 high uses 0.2, which is
                // 16.
                Text(cr, what, at, kDim, true, std::min(0.6, 16 / at.h));
            }
        }
        return;
    }
    if (const auto hash = text.find('#'); hash != std::string::npos) {
        // A title, then tiles of 153 x 82 from (X, Y), 155 apart across and 84 down.
        Text(cr, text.substr(0, hash), Box { b.x + 12, b.y + 8, b.w - 24, 24 }, kDim, true, 0.6);
        // The form is "title#X,Y:tile|tile/tile". The title is already drawn, so a text without a
        // usable position still shows it and ends there.
        double x0 = 0, y0 = 0;
        const auto colon = text.find(':', hash);
        if (colon == std::string::npos || std::sscanf(text.c_str() + hash + 1, "%lf,%lf", &x0, &y0) != 2)
            return;
        const std::vector<std::string> rows = SplitText(text.substr(colon + 1), "/");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::vector<std::string> tiles = SplitText(rows[r], "|");
            for (std::size_t t = 0; t < tiles.size(); ++t) {
                // Tile t of row r starts 155 * t across and 84 * r down from (X, Y): the third
                // tile of the second row lies 310 across and 84 down. The inset leaves a plate of
                // 149 x 78.
                const Box tile = Box { b.x + x0 + 155.0 * static_cast<double>(t),
                    b.y + y0 + 84.0 * static_cast<double>(r), 153, 82 }
                                     .Inset(2);
                Plate(cr, tile, kButton, kBorder, 8);
                Text(cr, tiles[t], tile.Inset(4), kText, true, 0.42);
            }
        }
        return;
    }
    if (text == "rows") {
        Colour(cr, kBorder);
        const double dashes[] = { 2, 3 };
        cairo_set_dash(cr, dashes, 2, 0);
        cairo_set_line_width(cr, 1);
        for (int i = 1; i <= 4; ++i)
            Line(cr, b.x + 40, b.y + 8 + i * 46 + 0.5, b.x + b.w - 40, b.y + 8 + i * 46 + 0.5);
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    if (text == "Min Max") {
        const Box bar { b.x + 70, b.Cy() - 10, b.w - 140, 20 };
        Plate(cr, bar, kButton, kBorder, 8);
        Text(cr, "Min", Box { b.x + 10, bar.y, 56, bar.h }, kDim);
        Text(cr, "Max", Box { bar.x + bar.w + 4, bar.y, 56, bar.h }, kDim);
        return;
    }
    if (!text.empty()) {
        // Titles and labels of the page, one per line, in the upper part.
        const std::vector<std::string> lines = SplitText(text, "/");
        for (std::size_t i = 0; i < lines.size(); ++i)
            Text(cr, lines[i], Box { b.x + 12, b.y + 10 + 30.0 * static_cast<double>(i), b.w - 24, 26 }, kDim, true,
                0.6);
    }
}

void Notice(cairo_t* cr, const std::string& text, Box b)
{
    cairo_rectangle(cr, b.x, b.y, b.w, b.h);
    Colour(cr, kScreen);
    cairo_fill(cr);
    Plate(cr, b, kPanel, kAccent, 14);
    const std::vector<std::string> lines = SplitText(text, "|");
    // The 24 is a margin of 12 above and below. Lines are 28 high as long as they fit: four lines
    // in a box 120 high get 24 each.
    const double lineHeight = std::min(28.0, (b.h - 24) / static_cast<double>(lines.size()));
    double y = b.y + 12;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        Box row { b.x + 24, y, b.w - 48, lineHeight };
        // "@x,y,w,h": a part whose place is fixed (a touch area).
        if (const auto at = line.rfind('@'); at != std::string::npos) {
            Box fixed {};
            if (std::sscanf(line.c_str() + at + 1, "%lf,%lf,%lf,%lf", &fixed.x, &fixed.y, &fixed.w, &fixed.h) == 4)
                row = Box { b.x + fixed.x, b.y + fixed.y, fixed.w, fixed.h };
            // The place is cut from the text even when its numbers cannot be read; the line then
            // keeps its ordinary row.
            line.erase(at);
        }
        // The next line continues below this one, also after a part with a fixed place, so later
        // lines follow a touch area down. A row taller than normal gets 8 more below it.
        y = row.y + row.h + (row.h > lineHeight ? 8 : 0);
        // The first line is the heading. A mark in front overrides this, and is looked for after
        // the place has been cut off: "!" makes the words yellow, "#" puts them on an accent
        // plate.
        Pixel colour = i == 0 ? kText : kDim;
        if (!line.empty() && line[0] == '!') {
            line.erase(0, 1);
            colour = kYellow;
        } else if (!line.empty() && line[0] == '#') {
            line.erase(0, 1);
            Plate(cr, row, kAccent, kAccent, 8);
            colour = kText;
        }
        Text(cr, line, row.Inset(3), colour, true, row.h > lineHeight ? 0.42 : 0.55);
    }
}

// The text of a digit or label frame, no larger than `most`.
void Glyphs(cairo_t* cr, const std::string& text, Box b, double most = 1000)
{
    const Box fit { 0, 0, b.w, b.h };
    // The cap lets the digits of a sheet share one size, while a wider text among them may still
    // come out smaller to fit its own cell.
    TextAt(cr, text, b, kText, true, std::min(most, FitSize(cr, text, fit, true, kGlyphFill)));
}

// A label frame; "text@X,Y,W,H" puts the text in that part of the frame,
// where the painters leave it room beside a number of their own.
void Label(cairo_t* cr, const std::string& text, Box b)
{
    // The last "@" is taken, so earlier ones remain part of the label. An "@" in first place or
    // one without four numbers is not a position, and the whole text is shown over the full frame.
    const auto at = text.rfind('@');
    Box part {};
    if (at == std::string::npos || at == 0
        || std::sscanf(text.c_str() + at + 1, "%lf,%lf,%lf,%lf", &part.x, &part.y, &part.w, &part.h) != 4) {
        Glyphs(cr, text, b);
        return;
    }
    Glyphs(cr, text.substr(0, at), Box { b.x + part.x, b.y + part.y, part.w, part.h });
}

// The glyph frames of a digit sheet share one size: the largest at which
// every one of them fits its cell.
double DigitSize(cairo_t* cr, const Sheet& sheet)
{
    // Starts so high that it sets no practical limit. If the sheet has no digit frames it is
    // returned as it is, and the texts are then fitted to their own cells.
    double size = 1000;
    for (std::size_t c = 0; c < sheet.cells.size(); ++c) {
        const RECT& r = sheet.cells[c];
        const std::string& glyph = FrameText(sheet, c);
        const Box box { 0, 0, static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top) };
        // Other texts in the sheet do not count, so a long word cannot shrink the digits.
        if (glyph.size() == 1 && glyph[0] >= '0' && glyph[0] <= '9')
            size = std::min(size, FitSize(cr, glyph, box, true, kGlyphFill));
    }
    return size;
}

// Only "digits" uses digitSize. A kind that matches no branch draws nothing, which Pixels turns
// into the key on a keyed sheet and the screen colour on others. The ground is painted here for
// icons, digits and labels; the other painters see to their own.
void Frame(cairo_t* cr, const Sheet& sheet, std::size_t cell, Box b, double digitSize)
{
    const std::string& text = FrameText(sheet, cell);
    const std::string& kind = sheet.kind;
    if (kind == "panel") {
        Panel(cr, sheet, cell, b);
    } else if (kind == "buttons") {
        Buttons(cr, text, b, sheet.keyed);
    } else if (kind == "lamp") {
        Lamp(cr, text, b, sheet.keyed);
    } else if (kind == "icon") {
        if (!sheet.keyed) {
            cairo_rectangle(cr, b.x, b.y, b.w, b.h);
            Colour(cr, kScreen);
            cairo_fill(cr);
        }
        const std::vector<std::string> rows = SplitText(text, "/");
        const double h = b.h / static_cast<double>(rows.size());
        // The icons of one cell are stacked in rows of equal height, and each row picks its own
        // colour and ground.
        for (std::size_t r = 0; r < rows.size(); ++r)
            Icon(cr, rows[r], Box { b.x, b.y + h * static_cast<double>(r), b.w, h }, sheet.keyed);
    } else if (kind == "digits" || kind == "labels") {
        if (!sheet.keyed) {
            cairo_rectangle(cr, b.x, b.y, b.w, b.h);
            Colour(cr, kScreen);
            cairo_fill(cr);
        }
        if (kind == "digits") {
            Glyphs(cr, text, b, digitSize);
        } else if (text.rfind("TIMER ", 0) == 0) {
            Plate(cr, b, kButton, kBorder, 10);
            Text(cr, "TIMER", Box { b.x, b.y + b.h * 0.08, b.w, b.h * 0.42 }, kDim, true, 0.7);
            // 6 is the length of "TIMER " with its space, so what follows is written large below
            // the word.
            Text(cr, text.substr(6), Box { b.x, b.y + b.h * 0.48, b.w, b.h * 0.44 }, kAccent, true, 0.7);
        } else {
            Label(cr, text, b);
        }
    } else if (kind == "graph") {
        Graph(cr, sheet, text, b);
    } else if (kind == "notice") {
        Notice(cr, text, b);
    }
}

// Owns a picture and the context drawing on it. Cairo clears a new ARGB32 surface to fully
// transparent, and Pixels depends on that to tell where nothing was drawn.
struct CairoImage {
    cairo_surface_t* surface;
    cairo_t* cr;
    CairoImage(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
        , cr(cairo_create(surface))
    {
    }
    ~CairoImage()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    // A copy would hold the same two pointers, and both destructors would release them.
    CairoImage(const CairoImage&) = delete;
    CairoImage& operator=(const CairoImage&) = delete;
};

std::uint32_t Channel(std::uint32_t premultiplied, std::uint32_t alpha, std::uint32_t under)
{
    // Premultiplied colour over `under`.
    return std::min<std::uint32_t>(255, premultiplied + (under * (255 - alpha) + 127) / 255);
}

// Channels to the sheet's bit depth: 5 bits each for 16, six levels each
// (216 colours, inside any palette of 256) for 8.
Pixel Quantise(Pixel p, int bits)
{
    // Takes the pixel apart, applies the rule to red, green and blue one by one, and puts the
    // results back together.
    auto each = [&](auto f) { return (f((p >> 16) & 0xFF) << 16) | (f((p >> 8) & 0xFF) << 8) | f(p & 0xFF); };
    // The top three bits are repeated in the low ones, so the range still ends at 255: 255 gives
    // 248 | 7 = 255, and 200 gives 200 | 6 = 206.
    if (bits == 16)
        return each([](Pixel c) { return ((c >> 3) << 3) | (c >> 5); });
    // Rounds to the nearest multiple of 51. For 100, (500 + 127) / 255 is 2 in whole numbers,
    // which gives 102.
    if (bits == 8)
        return each([](Pixel c) { return (c * 5 + 127) / 255 * 51; });
    return p;
}

// The Cairo picture as pixels: keyed sheets keep the key where nothing was
// drawn, others sit on the screen colour.
platform::gfx::Surface Pixels(cairo_surface_t* surface, bool keyed, int bits)
{
    // Cairo may hold back drawing, so it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(surface);
    const int width = cairo_image_surface_get_width(surface);
    const int height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    platform::gfx::Surface out(width, height);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and can be larger than four times the width, so the row is found
        // on the byte pointer before the cast. Cairo stores a pixel as a 32-bit number in native
        // byte order, so the shifts below work on either kind of machine.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = row[x];
            const std::uint32_t alpha = argb >> 24;
            // An alpha of 79 or less turns into the key. From 80 up the pixel is mixed with the
            // screen colour and becomes fully opaque, as the result has no partial transparency.
            if (keyed && alpha < kKeyedAlpha) {
                out.Row(y)[x] = kKey;
                continue;
            }
            const Pixel p = (Channel((argb >> 16) & 0xFF, alpha, (kScreen >> 16) & 0xFF) << 16)
                | (Channel((argb >> 8) & 0xFF, alpha, (kScreen >> 8) & 0xFF) << 8)
                | Channel(argb & 0xFF, alpha, kScreen & 0xFF);
            // Rounding comes before the comparison with the key, because a colour that differs
            // from the key can be rounded onto it.
            Pixel q = Quantise(p, bits);
            if (q == kKey)
                q ^= 1; // never the key by chance
            out.Row(y)[x] = q;
        }
    }
    return out;
}

}

platform::gfx::Surface Draw(const Sheet& sheet)
{
    CairoImage image(sheet.width, sheet.height);
    cairo_set_operator(image.cr, CAIRO_OPERATOR_OVER);
    // Needs a look at the whole sheet, so it is worked out once before the first cell is drawn.
    // The other kinds do not use it.
    const double digitSize = sheet.kind == "digits" ? DigitSize(image.cr, sheet) : 0;
    for (std::size_t c = 0; c < sheet.cells.size(); ++c) {
        const RECT& r = sheet.cells[c];
        const Box box { static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right - r.left),
            static_cast<double>(r.bottom - r.top) };
        // The save and restore undo the clip together with the colour, line width, cap, dashes and
        // font, so a cell cannot affect the next. The path is not part of that state: a painter
        // must leave it empty, or its remains would join the next cell's clip rectangle.
        cairo_save(image.cr);
        cairo_rectangle(image.cr, box.x, box.y, box.w, box.h);
        cairo_clip(image.cr);
        Frame(image.cr, sheet, c, box, digitSize);
        cairo_restore(image.cr);
    }
    return Pixels(image.surface, sheet.keyed, sheet.bits);
}

platform::gfx::Surface DrawGlyphs(const std::string& text, int width, int height)
{
    CairoImage image(width, height);
    // The surface is a single label frame, so its own edges take the place of a clip. It takes the
    // same "text@X,Y,W,H" form as the sheets.
    Label(image.cr, text, Box { 0, 0, static_cast<double>(width), static_cast<double>(height) });
    // Not keyed, so the text stands on the screen colour, and at 24 bits Quantise leaves the
    // smoothed edges as they are.
    return Pixels(image.surface, false, 24);
}

}
