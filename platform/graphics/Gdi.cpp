// Device contexts, objects and the copying and filling calls.
#include "platform/graphics/Gdi.h"

#include "platform/Trace.h"
#include "platform/graphics/GdiTable.h"
#include "platform/graphics/Raster.h"
#include "platform/graphics/TextSink.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

using namespace platform::gfx;
using namespace platform::gfx::detail;

namespace platform::gfx {

// Constructed on first use, so code that runs during static initialisation can already draw. It is
// recursive because a thread that holds LockDrawing() to read pixels may still make drawing calls,
// each of which takes the lock again.
std::recursive_mutex& DrawingMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::unique_lock<std::recursive_mutex> LockDrawing() { return std::unique_lock(DrawingMutex()); }

// The DC shares ownership of the surface, so the pixels stay valid for as long as the DC's state
// holds them, even if the caller drops its own pointer.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, std::vector<RECT> clip)
{
    auto lock = LockDrawing();
    if (!surface) {
        Trace("GDI : CreateSurfaceDC : no surface\r\n");
        return nullptr;
    }
    DcState state;
    // This flag makes SelectObject refuse bitmaps, and SelectClipRects and ResetClip refuse the
    // DC, so the surface and clip given here stay fixed.
    state.memory = false;
    state.origin = origin;
    // The clip has to be worked out before the next step moves the surface pointer away, since it
    // reads the surface's bounds.
    state.clip = Table::Limit(Disjoint(clip), surface->Bounds());
    state.surface = std::move(surface);
    return Table::Get().AddDc(std::move(state));
}

std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap)
{
    auto lock = LockDrawing();
    Object* object = Table::Get().FindKind(bitmap, Kind::Bitmap, "SurfaceOfBitmap");
    return object ? object->surface : nullptr;
}

std::shared_ptr<Surface> SurfaceOfDC(HDC hdc)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "SurfaceOfDC");
    if (!dc)
        return nullptr;
    if (!dc->memory)
        return dc->surface;
    // A memory DC keeps only the handle of its bitmap, so the pixels are looked up afresh on each
    // call and the answer changes with the next bitmap selected. The returned pointer keeps those
    // pixels alive even after the bitmap is deleted.
    Object* bitmap = Table::Get().FindKind(dc->bitmap, Kind::Bitmap, "SurfaceOfDC");
    return bitmap ? bitmap->surface : nullptr;
}

bool IsLiveHandle(const void* handle)
{
    auto lock = LockDrawing();
    return Table::Get().IsDc(handle) || Table::Get().IsObject(handle);
}

namespace {
// Counts the SelectObject calls still to be failed. FailSelectObject replaces the count rather
// than adding to it, so passing 0 ends the failures.
int g_failSelect = 0; // under the drawing lock
}

namespace test {
void FailSelectObject(int count)
{
    auto lock = LockDrawing();
    g_failSelect = count;
}
}

std::size_t LiveObjectCount()
{
    auto lock = LockDrawing();
    return Table::Get().LiveCount();
}

}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return kScreenWidth;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return kScreenHeight;
    default:
        return 0;
    }
}

// The DC passed in is only checked for being live; nothing of its state goes into the new one.
// Null is accepted and skips the check.
HDC CreateCompatibleDC(HDC hdc)
{
    auto lock = LockDrawing();
    if (hdc && !Table::Get().FindDc(hdc, "CreateCompatibleDC"))
        return nullptr;
    return Table::Get().AddDc(DcState {});
}

BOOL DeleteDC(HDC hdc)
{
    auto lock = LockDrawing();
    Table& table = Table::Get();
    DcState* dc = table.FindDc(hdc, "DeleteDC");
    if (!dc)
        return FALSE;
    // The selected bitmap becomes free again; the objects themselves live on.
    if (Object* bitmap = table.Find(dc->bitmap, "DeleteDC"); bitmap && bitmap->selectedInto == Value(hdc))
        bitmap->selectedInto = 0;
    // The entry goes last, because the bitmap handle is read from it above. A bitmap left marked
    // with this DC could neither be deleted nor be selected into another DC.
    table.Remove(Value(hdc));
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int cx, int cy)
{
    auto lock = LockDrawing();
    if (hdc && !Table::Get().FindDc(hdc, "CreateCompatibleBitmap"))
        return nullptr;
    // Both sides must lie between 1 and kMaxSurfaceSide, which is checked before the pixels are
    // allocated.
    if (cx <= 0 || cy <= 0 || cx > kMaxSurfaceSide || cy > kMaxSurfaceSide) {
        Trace("GDI : CreateCompatibleBitmap : size %d x %d refused\r\n", cx, cy);
        return nullptr;
    }
    Object object;
    object.kind = Kind::Bitmap;
    object.surface = std::make_shared<Surface>(cx, cy);
    return Table::Get().Add(std::move(object));
}

// The kind of the object decides which slot of the DC is replaced. Bitmaps have rules of their
// own, since each non-stock one records the DC that holds it; fonts, brushes and pens are simply
// swapped and may sit in several DCs at once.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle)
{
    auto lock = LockDrawing();
    Table& table = Table::Get();
    DcState* dc = table.FindDc(hdc, "SelectObject");
    Object* object = dc ? table.Find(handle, "SelectObject") : nullptr;
    if (!object)
        return nullptr;
    // Comes after the handle checks, so a call with a bad DC or object fails by itself and does
    // not use up the count.
    if (g_failSelect > 0) {
        --g_failSelect;
        Trace("GDI : SelectObject : failed for the test\r\n");
        return nullptr;
    }
    HGDIOBJ previous = nullptr;
    switch (object->kind) {
    case Kind::Bitmap: {
        if (!dc->memory) {
            Trace("GDI : SelectObject : a bitmap only goes into a memory DC\r\n");
            return nullptr;
        }
        // Selecting a bitmap again into the DC that already holds it is allowed. Stock bitmaps are
        // shared by many DCs and never carry a mark.
        if (!object->stock && object->selectedInto && object->selectedInto != Value(hdc)) {
            Trace("GDI : SelectObject : bitmap %p is selected into another DC\r\n", static_cast<void*>(handle));
            return nullptr;
        }
        previous = dc->bitmap;
        if (Object* old = table.Find(previous, "SelectObject"); old && old->selectedInto == Value(hdc))
            old->selectedInto = 0;
        // Marking must follow the release of the old bitmap. When a bitmap is selected again into
        // its own DC, old and new are the same object, and the other order would leave it unmarked
        // while still in use.
        if (!object->stock)
            object->selectedInto = Value(hdc);
        dc->bitmap = handle;
        return previous;
    }
    case Kind::Font:
        previous = std::exchange(dc->font, handle);
        break;
    case Kind::Brush:
        previous = std::exchange(dc->brush, handle);
        break;
    case Kind::Pen:
        previous = std::exchange(dc->pen, handle);
        break;
    case Kind::Dc:
        break;
    }
    return previous;
}

BOOL DeleteObject(HGDIOBJ handle)
{
    auto lock = LockDrawing();
    Table& table = Table::Get();
    Object* object = table.Find(handle, "DeleteObject");
    if (!object)
        return FALSE;
    // Stock objects are shared, so deleting one reports success and leaves it in place.
    if (object->stock)
        return TRUE;
    if (object->selectedInto) {
        Trace("GDI : DeleteObject : bitmap %p is still selected into a DC\r\n", static_cast<void*>(handle));
        return FALSE;
    }
    table.Remove(Value(handle));
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    auto lock = LockDrawing();
    return Table::Get().Stock(index);
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT kind)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "GetCurrentObject");
    if (!dc)
        return nullptr;
    switch (kind) {
    case OBJ_PEN:
        return dc->pen;
    case OBJ_BRUSH:
        return dc->brush;
    case OBJ_FONT:
        return dc->font;
    case OBJ_BITMAP:
        // A surface DC draws straight onto its surface and has no bitmap handle to report.
        return dc->memory ? dc->bitmap : nullptr;
    default:
        return nullptr;
    }
}

namespace {

// Runs `change` on the DC's state, or returns `failure` for a bad DC.
template <typename T, typename F>
T WithDc(HDC hdc, const char* call, T failure, F change)
{
    // Held while the change runs, so reading the old value and storing the new one are a single
    // step for other threads. The type of the failure value also fixes the return type.
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, call);
    return dc ? change(*dc) : failure;
}

}

UINT SetTextAlign(HDC hdc, UINT align)
{
    return WithDc(hdc, "SetTextAlign", GDI_ERROR, [&](DcState& dc) { return std::exchange(dc.align, align); });
}
UINT GetTextAlign(HDC hdc)
{
    return WithDc(hdc, "GetTextAlign", GDI_ERROR, [](DcState& dc) { return dc.align; });
}
int SetBkMode(HDC hdc, int mode)
{
    // An unknown mode returns 0, the same as a bad DC, and leaves the current mode alone.
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return WithDc(hdc, "SetBkMode", 0, [&](DcState& dc) { return std::exchange(dc.bkMode, mode); });
}
int GetBkMode(HDC hdc)
{
    return WithDc(hdc, "GetBkMode", 0, [](DcState& dc) { return dc.bkMode; });
}
COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
    // Dropping the top byte keeps the stored colour distinct from CLR_INVALID: setting 0xFFFFFFFF
    // stores 0x00FFFFFF, so a later call that returns it as the previous colour cannot be mistaken
    // for a failure.
    return WithDc(
        hdc, "SetTextColor", CLR_INVALID, [&](DcState& dc) { return std::exchange(dc.textColour, colour & 0xFFFFFF); });
}
COLORREF GetTextColor(HDC hdc)
{
    return WithDc(hdc, "GetTextColor", CLR_INVALID, [](DcState& dc) { return dc.textColour; });
}
COLORREF SetBkColor(HDC hdc, COLORREF colour)
{
    return WithDc(
        hdc, "SetBkColor", CLR_INVALID, [&](DcState& dc) { return std::exchange(dc.bkColour, colour & 0xFFFFFF); });
}
COLORREF GetBkColor(HDC hdc)
{
    return WithDc(hdc, "GetBkColor", CLR_INVALID, [](DcState& dc) { return dc.bkColour; });
}

namespace {

// The pixels to copy from, with the shift from logical to surface coordinates. A null surface
// stands for a source that could not be resolved, and CopyBlock turns it into FALSE.
struct Source {
    std::shared_ptr<Surface> surface;
    POINT origin {};
};

Source SourceOfDc(Table& table, HDC hdc, const char* call)
{
    DcState* dc = table.FindDc(hdc, call);
    if (!dc)
        return {};
    // A surface DC's logical coordinates start at its origin, while a memory DC's are already
    // those of its bitmap and need no shift.
    if (!dc->memory)
        return Source { dc->surface, dc->origin };
    Object* bitmap = table.FindKind(dc->bitmap, Kind::Bitmap, call);
    return bitmap ? Source { bitmap->surface, {} } : Source {};
}

// Copies a cx x cy block, keyed or not, onto every clip rectangle of `dest`.
BOOL CopyBlock(HDC dest, int x, int y, int cx, int cy, const Source& source, int xSource, int ySource, const Pixel* key,
    const char* call)
{
    Table& table = Table::Get();
    DcState* dc = table.FindDc(dest, call);
    if (!dc || !source.surface)
        return FALSE;
    // Only negative sizes are refused; a zero width or height goes on and counts as success.
    if (cx < 0 || cy < 0) {
        Trace("GDI : %s : negative size %d x %d\r\n", call, cx, cy);
        return FALSE;
    }
    Table::Target target = table.TargetOf(*dc);
    if (!target.surface)
        return FALSE;
    // The sums are made in 64 bits, because a coordinate near the int limit plus an origin would
    // overflow.
    const long long sx = static_cast<long long>(xSource) + source.origin.x;
    const long long sy = static_cast<long long>(ySource) + source.origin.y;
    const RECT from = MakeRect(sx, sy, sx + cx, sy + cy);
    // For a target origin of (100, 50), a copy to (10, 20) lands at surface point (110, 70).
    const POINT at { Clamp(static_cast<long long>(x) + target.origin.x),
        Clamp(static_cast<long long>(y) + target.origin.y) };
    // Each pass gets the same whole block and destination, and only the clip rectangle differs, so
    // the pieces line up as if drawn at once.
    target.ForEachClip([&](const RECT& clip) {
        if (key)
            CopyKeyed(*target.surface, at, *source.surface, from, *key, clip);
        else
            Copy(*target.surface, at, *source.surface, from, clip);
    });
    return TRUE;
}

}

BOOL BitBlt(HDC dest, int x, int y, int cx, int cy, HDC source, int xSource, int ySource, DWORD rop)
{
    auto lock = LockDrawing();
    if (rop != SRCCOPY) {
        Trace("GDI : BitBlt : raster operation 0x%08X is not supported\r\n", rop);
        return FALSE;
    }
    Source from = SourceOfDc(Table::Get(), source, "BitBlt");
    // Copying within one surface may overlap; Copy handles it row by row.
    return CopyBlock(dest, x, y, cx, cy, from, xSource, ySource, nullptr, "BitBlt");
}

BOOL TransparentImage(HDC dest, int x, int y, int cx, int cy, HANDLE source, int xSource, int ySource, int cxSource,
    int cySource, COLORREF key)
{
    auto lock = LockDrawing();
    if (cx != cxSource || cy != cySource) {
        Trace(
            "GDI : TransparentImage : stretching %d x %d to %d x %d is not supported\r\n", cxSource, cySource, cx, cy);
        return FALSE;
    }
    Table& table = Table::Get();
    // Stays without a surface when the handle is neither a live DC nor a bitmap, which makes
    // CopyBlock return FALSE.
    Source from;
    // The source may be a DC or a bitmap.
    if (table.IsDc(source))
        from = SourceOfDc(table, static_cast<HDC>(source), "TransparentImage");
    else if (Object* bitmap = table.FindKind(static_cast<HGDIOBJ>(source), Kind::Bitmap, "TransparentImage"))
        from.surface = bitmap->surface;
    // The key is converted once to the surface's pixel form, so the copy can compare pixels
    // directly.
    const Pixel keyPixel = PixelFromColorRef(key);
    return CopyBlock(dest, x, y, cx, cy, from, xSource, ySource, &keyPixel, "TransparentImage");
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto lock = LockDrawing();
    Object object;
    object.kind = Kind::Brush;
    object.colour = colour & 0xFFFFFF;
    return Table::Get().Add(std::move(object));
}

namespace {

// Fills a logical rectangle of the DC (every clip rectangle).
void FillLogical(DcState& dc, const RECT& rect, COLORREF colour)
{
    Table::Target target = Table::Get().TargetOf(dc);
    if (!target.surface)
        return;
    // Moves the rectangle from logical to surface coordinates, in 64 bits against overflow. With
    // the origin at (100, 50), the rectangle 10, 20, 30, 40 becomes 110, 70, 130, 90.
    const RECT device = MakeRect(static_cast<long long>(rect.left) + target.origin.x,
        static_cast<long long>(rect.top) + target.origin.y, static_cast<long long>(rect.right) + target.origin.x,
        static_cast<long long>(rect.bottom) + target.origin.y);
    const Pixel pixel = PixelFromColorRef(colour);
    target.ForEachClip(device, [&](const RECT& clip) { Fill(*target.surface, device, pixel, clip); });
}

}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    auto lock = LockDrawing();
    Table& table = Table::Get();
    DcState* dc = table.FindDc(hdc, "FillRect");
    Object* object = dc && rect ? table.FindKind(brush, Kind::Brush, "FillRect") : nullptr;
    if (!object)
        return 0;
    // A null brush paints nothing but still counts as success, so 0 is returned only for a bad DC,
    // a null rectangle or a bad brush.
    if (!object->null)
        FillLogical(*dc, *rect, object->colour);
    return 1;
}

namespace platform::gfx {

BOOL SelectClipRects(HDC hdc, const std::vector<RECT>& clip)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "SelectClipRects");
    if (!dc || !dc->memory)
        return FALSE;
    // Into the room of the last clip: a repaint allocates nothing.
    Disjoint(clip, dc->clip);
    // The flag tells an empty clip, which draws nothing, from no clip at all, which leaves the
    // whole bitmap open. The list alone could not show the difference.
    dc->clipped = true;
    return TRUE;
}

BOOL ResetClip(HDC hdc)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "ResetClip");
    if (!dc || !dc->memory)
        return FALSE;
    // Clearing keeps the vector's capacity, so the next SelectClipRects can fill it without
    // allocating.
    dc->clip.clear();
    dc->clipped = false;
    return TRUE;
}

// FillSolidRect of the framework's CDC: the background colour, as it does.
BOOL FillSolid(HDC hdc, const RECT& rect, COLORREF colour)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "FillSolidRect");
    if (!dc)
        return FALSE;
    // Stored even when the fill is clipped away entirely. Later calls see it, for example as the
    // gap colour of a dotted line in OPAQUE mode.
    dc->bkColour = colour & 0xFFFFFF;
    FillLogical(*dc, rect, colour);
    return TRUE;
}

BOOL DrawPixelRow(HDC hdc, int x, int y, std::span<const COLORREF> colours)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "DrawPixelRow");
    if (!dc)
        return FALSE;
    Table::Target target = Table::Get().TargetOf(*dc);
    // Having nothing to draw on is still success, just as FillSolid reports it for a live DC.
    if (!target.surface)
        return TRUE;
    const long long left = static_cast<long long>(x) + target.origin.x;
    const long long top = static_cast<long long>(y) + target.origin.y;
    const RECT device = MakeRect(left, top, left + static_cast<long long>(colours.size()), top + 1);
    // The clip is in surface coordinates, so the index into the colours is counted from the row's
    // own left edge. With left at 110 and a clip starting at 113, the first pixel written takes
    // colours[3]. This depends on each clip lying inside the row's rectangle.
    target.ForEachClip(device, [&](const RECT& clip) {
        Pixel* row = target.surface->Row(clip.top);
        for (long long column = clip.left; column < clip.right; ++column)
            row[column] = PixelFromColorRef(colours[static_cast<std::size_t>(column - left)]);
    });
    return TRUE;
}

}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    auto lock = LockDrawing();
    DcState* dc = Table::Get().FindDc(hdc, "RectVisible");
    if (!dc || !rect)
        return FALSE;
    Table::Target target = Table::Get().TargetOf(*dc);
    if (!target.surface)
        return FALSE;
    // Shifted in the same way as the rectangle in FillLogical, so the answer fits what a fill
    // would reach.
    const RECT device = MakeRect(static_cast<long long>(rect->left) + target.origin.x,
        static_cast<long long>(rect->top) + target.origin.y, static_cast<long long>(rect->right) + target.origin.x,
        static_cast<long long>(rect->bottom) + target.origin.y);
    return target.Touches(device) ? TRUE : FALSE;
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto lock = LockDrawing();
    Object object;
    object.kind = Kind::Pen;
    object.colour = colour & 0xFFFFFF;
    object.null = style != PS_SOLID && style != PS_DOT;
    if (object.null)
        Trace("GDI : CreatePen : only PS_SOLID and PS_DOT are drawn, style %d draws nothing\r\n", style);
    // A width of 0 or less becomes 1, and 64 is the upper limit. This has to come before the
    // dotted test, so that a PS_DOT pen of width 0 is still dotted.
    object.penWidth = std::clamp(width, 1, 64);
    object.dotted = style == PS_DOT && object.penWidth == 1;
    return Table::Get().Add(std::move(object));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
    return WithDc(hdc, "MoveToEx", FALSE, [&](DcState& dc) {
        if (previous)
            *previous = dc.position;
        // The old position is handed out before it is overwritten. Positions are kept in logical
        // coordinates, without the origin.
        dc.position = POINT { x, y };
        return TRUE;
    });
}

namespace {

// A pen of width w puts a w x w square at each point, its top-left corner
// (w - 1) / 2 up and left of the point; the end point is not drawn.
void DrawLine(DcState& dc, POINT from, POINT to, const Object& pen)
{
    const int w = pen.penWidth;
    // Whole-number division places even widths one pixel further right and down: width 3 covers x
    // - 1 to x + 1, width 4 covers x - 1 to x + 2.
    const int back = (w - 1) / 2;
    long long x = from.x, y = from.y;
    const long long dx = std::llabs(static_cast<long long>(to.x) - from.x);
    // Kept negative, as the integer line walk (Bresenham) needs: the error term starts at dx + dy,
    // a step in x adds dy to it and a step in y adds dx.
    const long long dy = -std::llabs(static_cast<long long>(to.y) - from.y);
    const int stepX = from.x < to.x ? 1 : -1;
    const int stepY = from.y < to.y ? 1 : -1;
    // Lines far outside any surface are cut to a bounded walk.
    long long steps = std::min<long long>(std::max(dx, -dy), 2 * kMaxSurfaceSide + 2 * kScreenWidth);
    // From (0, 0) to (4, 2), dx is 4, dy is -2 and the error starts at 2. The walk makes 4 steps
    // and draws (0, 0), (1, 1), (2, 1) and (3, 2), stopping before the end point. A line of no
    // length takes no steps and draws nothing.
    long long error = dx + dy;
    // Steps 0 to 2 take the pen colour, 3 to 5 are a gap, 6 to 8 the pen again. Counting starts
    // over with each line, so each one begins with a drawn run.
    constexpr long long kDotRun = 3;
    for (long long step = 0; step < steps; ++step) {
        const RECT at = MakeRect(x - back, y - back, x - back + w, y - back + w);
        if (!pen.dotted || (step / kDotRun) % 2 == 0)
            FillLogical(dc, at, pen.colour);
        else if (dc.bkMode == OPAQUE)
            FillLogical(dc, at, dc.bkColour);
        // Taken once before both tests, since the first branch changes the error and the second
        // must judge the same value. When both hold, the step is diagonal.
        const long long twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

}

namespace platform::gfx {

namespace {
// Guards the sink alone. RecordLine takes it while the drawing lock is held and keeps it during
// the call, so a sink must not call SetLineSink or draw a line itself: this mutex is not
// recursive.
std::mutex g_lineSinkMutex;
LineSink g_lineSink;
}

// Waits for a sink call in progress, so once this returns the earlier sink is no longer running
// and what it captured may be destroyed. An empty sink turns recording off.
void SetLineSink(LineSink sink)
{
    std::lock_guard lock(g_lineSinkMutex);
    g_lineSink = std::move(sink);
}

// The sink captures this object's address, so the recorder must stay where it is while installed.
// There is one sink slot: a second recorder takes over from the first, and destroying either one
// empties it.
LineRecorder::LineRecorder()
{
    SetLineSink([this](const LineCall& call) {
        // A lock of its own for the list, because Calls() may copy it on one thread while another
        // draws.
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    });
}

// The sink is removed in the destructor's body, before the mutex and the list it uses are
// destroyed.
LineRecorder::~LineRecorder() { SetLineSink({}); }

std::vector<LineCall> LineRecorder::Calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

}

namespace {

// Reports a line in logical coordinates, before origin and clip apply, so lines that end up
// invisible are reported too. The start point is the DC's current position, so this must run
// before LineTo moves it.
void RecordLine(Table& table, const DcState& dc, POINT to, const Object& pen)
{
    std::lock_guard lock(platform::gfx::g_lineSinkMutex);
    if (!platform::gfx::g_lineSink)
        return;
    platform::gfx::LineCall call;
    call.from = dc.position;
    call.to = to;
    call.width = pen.penWidth;
    call.colour = pen.colour;
    call.dotted = pen.dotted;
    if (Object* brush = table.FindKind(dc.brush, Kind::Brush, "LineTo"); brush && !brush->null) {
        call.hasBrush = true;
        call.brushColour = brush->colour;
    }
    platform::gfx::g_lineSink(call);
}

}

BOOL LineTo(HDC hdc, int x, int y)
{
    auto lock = LockDrawing();
    Table& table = Table::Get();
    DcState* dc = table.FindDc(hdc, "LineTo");
    if (!dc)
        return FALSE;
    Object* pen = table.FindKind(dc->pen, Kind::Pen, "LineTo");
    const POINT to { x, y };
    if (pen && !pen->null) {
        RecordLine(table, *dc, to, *pen);
        DrawLine(*dc, dc->position, to, *pen);
    }
    // The position moves even when the pen is null or cannot be found, so a chain of LineTo calls
    // keeps its shape whatever was drawn.
    dc->position = to;
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    auto lock = LockDrawing();
    Table& table = Table::Get();
    DcState* dc = table.FindDc(hdc, "Rectangle");
    if (!dc)
        return FALSE;
    // The fill covers the full rectangle, including the pixels of the outline, so it has to come
    // before the pen.
    if (Object* brush = table.FindKind(dc->brush, Kind::Brush, "Rectangle"); brush && !brush->null)
        FillLogical(*dc, RECT { left, top, right, bottom }, brush->colour);
    Object* pen = table.FindKind(dc->pen, Kind::Pen, "Rectangle");
    if (pen && !pen->null && right > left && bottom > top) {
        // Right and bottom are exclusive, so the outline runs one pixel inside them: for 0, 0, 4,
        // 3 the corners are (0, 0), (3, 0), (3, 2), (0, 2) and back to the start. DrawLine omits
        // each end point, and the next side begins there and draws it. The sides skip LineTo, so
        // the current position stays put and the line sink is not called.
        const POINT corners[]
            = { { left, top }, { right - 1, top }, { right - 1, bottom - 1 }, { left, bottom - 1 }, { left, top } };
        for (int i = 0; i < 4; ++i)
            DrawLine(*dc, corners[i], corners[i + 1], *pen);
    }
    return TRUE;
}
