// The GDI text calls: fonts, ExtTextOut, DrawText and text extents.
#include "platform/Text.h"
#include "platform/Trace.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/GdiTable.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/TextSink.h"

#include <algorithm>
#include <mutex>

using namespace platform::gfx;
using namespace platform::gfx::detail;

namespace platform::gfx {

namespace {
// Guards g_sink apart from the drawing lock. Text calls take it while they hold the drawing lock,
// so code holding this mutex must not wait for that lock from another thread.
std::mutex g_sinkMutex;
TextSink g_sink;
}

// Record holds the same mutex while the sink runs, so this waits for a call in progress, and the
// old sink is no longer running once it returns. A sink must not call this itself, because the
// mutex is not recursive.
void SetTextSink(TextSink sink)
{
    std::lock_guard lock(g_sinkMutex);
    g_sink = std::move(sink);
}

TextRecorder::TextRecorder()
{
    // The sink captures this, so the recorder must stay at one address while it is installed. It
    // replaces any sink set before.
    SetTextSink([this](const TextCall& call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    });
}

// Clearing the sink waits for a recording in progress, so no call reaches m_calls after it is
// destroyed. The sink that was there before the recorder is not put back.
TextRecorder::~TextRecorder() { SetTextSink({}); }

std::vector<TextCall> TextRecorder::Calls() const
{
    // The copy is made under the mutex, so text drawn on another thread cannot change the list
    // halfway.
    std::lock_guard lock(m_mutex);
    return m_calls;
}

}

HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    if (!font)
        return nullptr;
    auto lock = LockDrawing();
    Object object;
    object.kind = Kind::Font;
    object.font = *font;
    // The caller's array may be full with no terminator; ending it here keeps later readers of the
    // name inside the array.
    object.font.lfFaceName[LF_FACESIZE - 1] = 0;
    return Table::Get().Add(std::move(object));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
    LPCWSTR face)
{
    LOGFONTW font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = static_cast<BYTE>(italic);
    font.lfUnderline = static_cast<BYTE>(underline);
    font.lfStrikeOut = static_cast<BYTE>(strikeOut);
    font.lfCharSet = static_cast<BYTE>(charSet);
    font.lfOutPrecision = static_cast<BYTE>(outPrecision);
    font.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    font.lfQuality = static_cast<BYTE>(quality);
    font.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // A null face skips the loop. A longer name is cut to LF_FACESIZE - 1 units, which leaves the
    // last place for the terminator set by CreateFontIndirectW.
    for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i)
        font.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&font);
}

namespace {

// A font deleted while selected (traced) leaves the DC with the system font.
const LOGFONTW* FontOf(const DcState& dc)
{
    Table& table = Table::Get();
    // The stale handle stays in the DC, so the fallback is worked out, and the trace repeated, at
    // each text call. The pointer returned leads into the table and holds only until an object is
    // added or this one is removed.
    Object* font = table.FindKind(dc.font, Kind::Font, "text");
    if (!font)
        font = table.FindKind(table.Stock(SYSTEM_FONT), Kind::Font, "text");
    return font ? &font->font : nullptr;
}

std::u16string_view TextOf(LPCWSTR text, long long count)
{
    if (!text || count <= 0)
        return {};
    // The view refers to the caller's text without copying it, and is capped at 1,048,576 units.
    return std::u16string_view(text, static_cast<std::size_t>(std::min<long long>(count, 1 << 20)));
}

// glyphs and advances run in parallel, one advance for each glyph, and width is their sum. DrawRun
// indexes both lists with the same counter.
struct Run {
    std::vector<FontInstance::Placed> glyphs;
    std::vector<int> advances;
    int width { 0 };
};

// What a text call works in: the shared one is kept between calls (under the
// drawing lock) so drawing text allocates nothing once warm; a call made while
// it is in use (a sink that draws) gets one of its own.
struct Scratch {
    Run run;
    std::u16string text;
    bool busy { false };
};

class ScratchUse {
public:
    // busy is read and set without a lock of its own, so the caller must already hold the drawing
    // lock. m_own is declared before m_scratch because the reference may bind to it.
    ScratchUse()
        : m_scratch(Shared().busy ? m_own : Shared())
    {
        m_scratch.busy = true;
    }
    ~ScratchUse()
    {
        // Clearing keeps the vector's room, which is what lets the next call lay out its text
        // without allocating.
        m_scratch.run.glyphs.clear(); // the glyphs are not held past the call
        m_scratch.busy = false;
    }
    ScratchUse(const ScratchUse&) = delete;
    ScratchUse& operator=(const ScratchUse&) = delete;
    Scratch& operator*() { return m_scratch; }
    Scratch* operator->() { return &m_scratch; }

private:
    static Scratch& Shared()
    {
        static Scratch scratch;
        return scratch;
    }
    Scratch m_own;
    Scratch& m_scratch;
};

// Lays the text out and gives each glyph its advance, either the font's own or the caller's. The
// caller's dx has one entry per UTF-16 unit, so a glyph made from several units takes their sum.
// With glyphs of 1, 2 and 1 units and dx of 6, 4, 3, 5 the advances are 6, 7, 5 and the width is
// 18.
void Measure(FontInstance& font, std::u16string_view text, const int* dx, Run& run)
{
    font.Layout(text, run.glyphs);
    run.advances.clear();
    run.width = 0;
    std::size_t unit = 0;
    for (const auto& placed : run.glyphs) {
        int advance = placed.glyph->advance;
        if (dx) {
            advance = 0;
            for (int k = 0; k < placed.units; ++k)
                advance += dx[unit + k];
        }
        // Moves on by units rather than glyphs, or the dx entries after a surrogate pair would be
        // read one place early.
        unit += placed.units;
        run.advances.push_back(advance);
        run.width += advance;
    }
}

// Cell top-left of a run drawn at the reference point with the alignment.
POINT CellOrigin(const DcState& dc, const FontInstance& font, int width, int x, int y)
{
    long long left = x;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit. The wider value is
    // therefore compared whole and tested first; a plain bit test would take right-aligned text
    // for centred.
    if ((dc.align & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (dc.align & TA_RIGHT)
        left -= width;
    long long top = y;
    if ((dc.align & TA_BASELINE) == TA_BASELINE)
        top -= font.Ascent();
    else if (dc.align & TA_BOTTOM)
        top -= font.Height();
    return POINT { Clamp(left), Clamp(top) };
}

std::string FacesUsed(const FontInstance& font, const Run& run)
{
    std::string faces = font.Family();
    // Face 0 counts as seen because the family name already opens the string. Faces 0, 2, 2, 1
    // give the family followed by the names of 2 and 1, each once and in order of first use.
    std::vector<int> seen { 0 };
    for (const auto& placed : run.glyphs) {
        if (placed.face < 0 || std::find(seen.begin(), seen.end(), placed.face) != seen.end())
            continue;
        seen.push_back(placed.face);
        faces += "+" + font.FamilyOf(placed.face);
    }
    return faces;
}

// The faces are named only when a sink listens.
void Record(const char* call, const DcState& dc, POINT point, UINT options, const RECT* clip, const LOGFONTW& asked,
    const FontInstance& font, const Run& run, std::u16string_view text)
{
    std::lock_guard lock(g_sinkMutex);
    if (!g_sink)
        return;
    TextCall record;
    record.call = call;
    record.point = point;
    record.options = options;
    record.hasClip = clip != nullptr;
    if (clip)
        record.clip = *clip;
    record.align = dc.align;
    record.bkMode = dc.bkMode;
    record.textColour = dc.textColour;
    record.bkColour = dc.bkColour;
    record.fontAsked = asked;
    record.faceUsed = FacesUsed(font, run);
    // The text is copied because the view may point into the caller's memory or the scratch
    // buffer, and the sink may keep the record after both have changed.
    record.text = std::u16string(text);
    g_sink(record);
}

// Draws a measured run with its cell at `cell` (logical), limited to `limit`
// (logical) when given; an opaque background fills the cell first.
void DrawRun(DcState& dc, const FontInstance& font, const Run& run, POINT cell, const RECT* limit)
{
    const Table::Target target = Table::Get().TargetOf(dc);
    // The limit is moved from logical to surface space by adding the DC's origin, in 64 bits so
    // that the sum cannot overflow before MakeRect clamps it.
    const RECT within = limit ? MakeRect(static_cast<long long>(limit->left) + target.origin.x,
                            static_cast<long long>(limit->top) + target.origin.y,
                            static_cast<long long>(limit->right) + target.origin.x,
                            static_cast<long long>(limit->bottom) + target.origin.y)
                              : kEverywhere;
    // Leaves before any glyph is visited when the limit and the DC's clip have nothing in common,
    // or the DC has no surface.
    if (!target.Touches(within))
        return;
    const long long left = static_cast<long long>(cell.x) + target.origin.x;
    const long long top = static_cast<long long>(cell.y) + target.origin.y;
    if (dc.bkMode == OPAQUE) {
        // The box spans the measured width, so spacing given through dx is filled as well.
        const RECT box = MakeRect(left, top, left + run.width, top + font.Height());
        const Pixel background = PixelFromColorRef(dc.bkColour);
        target.ForEachClip(within, [&](const RECT& c) { Fill(*target.surface, box, background, c); });
    }
    const Pixel colour = PixelFromColorRef(dc.textColour);
    const long long baseline = top + font.Ascent();
    long long pen = left;
    for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
        const Glyph& glyph = *run.glyphs[i].glyph;
        // The glyph's top is measured upwards from the baseline. With the cell top at 10, an
        // ascent of 12 and a glyph top of 9, the baseline is row 22 and the bitmap starts at row
        // 13.
        const POINT at { Clamp(pen + glyph.left), Clamp(baseline - glyph.top) };
        // The width serves as the pitch too, as the glyph's rows lie back to back.
        const Mask mask { glyph.bits.data(), glyph.width, glyph.height, glyph.width };
        target.ForEachClip(within, [&](const RECT& c) { BlendMask(*target.surface, at, mask, colour, c); });
        // The pen moves by the measured advance and not the glyph's own, which is how dx takes
        // effect.
        pen += run.advances[i];
    }
}

}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "ExtTextOut");
    if (!dc)
        return FALSE;
    const LOGFONTW* asked = FontOf(*dc);
    if (!asked)
        return FALSE;
    auto font = FontFor(*asked);
    const std::u16string_view string = TextOf(text, count);
    ScratchUse scratch;
    Run& run = scratch->run;
    Measure(*font, string, dx, run);
    // Recorded before any drawing, so empty strings and text that falls outside the clip reach the
    // sink too.
    Record("ExtTextOut", *dc, POINT { x, y }, options, rect, *asked, *font, run, string);
    // ETO_OPAQUE fills the whole rectangle whatever bkMode says. It comes before the empty-string
    // return, so a call with no text can be used to paint a plain rectangle.
    if (rect && (options & ETO_OPAQUE)) {
        const Table::Target target = Table::Get().TargetOf(*dc);
        if (target.surface) {
            const RECT device = MakeRect(static_cast<long long>(rect->left) + target.origin.x,
                static_cast<long long>(rect->top) + target.origin.y,
                static_cast<long long>(rect->right) + target.origin.x,
                static_cast<long long>(rect->bottom) + target.origin.y);
            const Pixel background = PixelFromColorRef(dc->bkColour);
            target.ForEachClip(device, [&](const RECT& c) { Fill(*target.surface, device, background, c); });
        }
    }
    if (string.empty())
        return TRUE;
    DrawRun(*dc, *font, run, CellOrigin(*dc, *font, run.width, x, y), rect && (options & ETO_CLIPPED) ? rect : nullptr);
    return TRUE;
}

namespace {

// '&' marks the next character as a mnemonic; "&&" is one '&'.
void StripPrefixes(std::u16string_view text, std::u16string& result)
{
    // "&File" gives "File" and "A&&B" gives "A&B". An '&' at the very end has nothing to mark and
    // is kept.
    result.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        result += text[i];
    }
}

}

// The text is laid out as a single run, placed in the rectangle by the format bits, and the result
// is the height of one cell, or 0 on failure.
int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "DrawText");
    if (!dc || !rect)
        return 0;
    const LOGFONTW* asked = FontOf(*dc);
    if (!asked)
        return 0;
    auto font = FontFor(*asked);
    const std::size_t length = count < 0 ? platform::WideLength(text) : static_cast<std::size_t>(count);
    const std::u16string_view raw = TextOf(text, static_cast<long long>(length));
    ScratchUse scratch;
    std::u16string_view string = raw;
    if (!(format & DT_NOPREFIX)) {
        StripPrefixes(raw, scratch->text);
        // The view now points into the scratch buffer, so scratch must outlive each use of string.
        string = scratch->text;
    }
    Run& run = scratch->run;
    Measure(*font, string, nullptr, run);
    Record("DrawText", *dc, POINT { rect->left, rect->top }, format, rect, *asked, *font, run, string);
    // Only measures: left and top stay as the anchor, right and bottom are moved to fit the run,
    // and nothing is drawn.
    if (format & DT_CALCRECT) {
        rect->right = Clamp(static_cast<long long>(rect->left) + run.width);
        rect->bottom = Clamp(static_cast<long long>(rect->top) + font->Height());
        return font->Height();
    }
    // A run 30 wide centred in 0 to 100 starts at 35. One wider than the rectangle starts left of
    // it, and is cut on both sides unless DT_NOCLIP is given.
    long long left = rect->left;
    if (format & DT_CENTER)
        left += (static_cast<long long>(rect->right) - rect->left - run.width) / 2;
    else if (format & DT_RIGHT)
        left = static_cast<long long>(rect->right) - run.width;
    long long top = rect->top;
    if (format & DT_VCENTER)
        top += (static_cast<long long>(rect->bottom) - rect->top - font->Height()) / 2;
    else if (format & DT_BOTTOM)
        top = static_cast<long long>(rect->bottom) - font->Height();
    DrawRun(*dc, *font, run, POINT { Clamp(left), Clamp(top) }, (format & DT_NOCLIP) ? nullptr : rect);
    return font->Height();
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "GetTextExtentPoint32");
    // Null text is accepted when count is 0, and then the size still carries the font's height.
    if (!dc || !size || count < 0 || (count > 0 && !text))
        return FALSE;
    const LOGFONTW* asked = FontOf(*dc);
    if (!asked)
        return FALSE;
    auto font = FontFor(*asked);
    *size = SIZE { font->Width(TextOf(text, count)), font->Height() };
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* metrics)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "GetTextMetrics");
    if (!dc || !metrics)
        return FALSE;
    const LOGFONTW* asked = FontOf(*dc);
    if (!asked)
        return FALSE;
    auto font = FontFor(*asked);
    metrics->tmHeight = font->Height();
    metrics->tmAscent = font->Ascent();
    // Derived from the other two so that ascent and descent add up to the height.
    metrics->tmDescent = font->Height() - font->Ascent();
    metrics->tmAveCharWidth = font->AverageWidth();
    metrics->tmMaxCharWidth = font->Height();
    // The weight is the one asked for in the LOGFONTW, not one read back from the font found.
    metrics->tmWeight = asked->lfWeight;
    return TRUE;
}
