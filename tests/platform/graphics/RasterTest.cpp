// Clipping, copies, keyed copies, fills, lines and handle checks of the GDI layer.
#include "platform/graphics/Raster.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/TextSink.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

using platform::gfx::Pixel;
using platform::gfx::Surface;

namespace {

// Checks the raster operations pixel by pixel against a simple model. Most tests draw on a Canvas
// prefilled with this guard colour, then state for each pixel whether it should hold the drawn
// colour or still the guard, so a stray write counts as much as a missing one. The rest cover
// recorded lines, refused calls on bad handles and sizes, and the splitting of rectangles into
// disjoint pieces. Objects have to be deselected before they are deleted, which Canvas does for
// its own bitmap.
constexpr Pixel kGuard = 0x123456;
// The same red is needed in two layouts: a COLORREF keeps red in the low byte (0x0000FF), a Pixel
// in the high one (0xFF0000).
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr Pixel kRedPixel = 0xFF0000;

// A memory DC with its own w x h bitmap, filled with the guard colour.
struct Canvas {
    // The members depend on each other in declaration order: the bitmap needs the DC, old comes
    // from selecting the bitmap, and the surface is looked up from it. Reordering the declarations
    // would reorder the initialisers too.
    HDC dc { CreateCompatibleDC(nullptr) };
    HBITMAP bitmap;
    HGDIOBJ old;
    // Gives the tests direct access to the pixels, past any clipping or copying of the GDI calls
    // under test.
    std::shared_ptr<Surface> surface;

    Canvas(int w, int h, Pixel fill = kGuard)
        : bitmap(CreateCompatibleBitmap(dc, w, h))
        , old(SelectObject(dc, bitmap))
        , surface(platform::gfx::SurfaceOfBitmap(bitmap))
    {
        std::fill(surface->pixels.begin(), surface->pixels.end(), fill);
    }
    // The previous bitmap goes back first, because DeleteObject refuses a bitmap that is still
    // selected and it would then outlive the canvas.
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Every pixel equals what `expected` says for it.
    void Expect(const std::function<Pixel(int x, int y)>& expected, const char* what) const
    {
        // ASSERT stops this scan at the first wrong pixel, so one fault does not print a whole
        // bitmap. It returns from Expect alone; the caller goes on with its next case.
        for (int y = 0; y < surface->height; ++y)
            for (int x = 0; x < surface->width; ++x)
                ASSERT_EQ(surface->At(x, y), expected(x, y)) << what << " at (" << x << ", " << y << ")";
    }
};

// Right and bottom are exclusive, so an empty or inverted rectangle contains no point. The tests
// use this as their model of what a fill should cover.
bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

TEST(RasterTest, FillsOnlyTheClippedHalfOpenRectangle)
{
    struct Case {
        const char* what;
        RECT rect;
    };
    // For example { -4, -2, 2, 1 } leaves just columns 0 and 1 of row 0. The inverted rectangle
    // must draw nothing and not be flipped into a valid one. The width of the huge one does not
    // fit an int, so it has to be cut to the bitmap before a size is computed.
    const Case cases[] = {
        { "inside", { 2, 3, 5, 6 } },
        { "past the left and top edges", { -4, -2, 2, 1 } },
        { "past the right and bottom edges", { 6, 5, 20, 30 } },
        { "one pixel", { 7, 7, 8, 8 } },
        { "empty", { 3, 3, 3, 6 } },
        { "inverted", { 5, 5, 2, 2 } },
        { "outside", { 8, 0, 12, 8 } },
        { "huge", { INT_MIN, INT_MIN, INT_MAX, INT_MAX } },
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        HBRUSH brush = CreateSolidBrush(kRed);
        FillRect(canvas.dc, &c.rect, brush);
        DeleteObject(brush);
        canvas.Expect([&](int x, int y) { return Inside(c.rect, x, y) ? kRedPixel : kGuard; }, c.what);
    }
}

TEST(RasterTest, CopiesTheCoveredPartOfTheSource)
{
    struct Case {
        const char* what;
        int x, y, cx, cy, xs, ys;
    };
    // Source and destination are cut together. Starting at (-2, -1) in the source, a 4 x 3 copy to
    // (2, 2) has real pixels only from (4, 3) on, and 2 x 2 of them arrive. The over-wide copy
    // finds 5 columns to the right of source column 1, and the rest of the destination stays as it
    // was.
    const Case cases[] = {
        { "whole source", 1, 1, 6, 4, 0, 0 },
        { "destination past the left and top", -2, -1, 6, 4, 0, 0 },
        { "destination past the right and bottom", 5, 6, 6, 4, 0, 0 },
        { "over-wide copy (source leaves its bitmap)", 0, 0, 9, 4, 1, 0 },
        { "source starting left of its bitmap", 2, 2, 4, 3, -2, -1 },
        { "1x1", 4, 4, 1, 1, 5, 3 },
        { "empty", 0, 0, 0, 4, 0, 0 },
        { "source outside its bitmap", 0, 0, 4, 4, 6, 0 },
    };
    for (const Case& c : cases) {
        Canvas source(6, 4);
        // Row and column are both written into the pixel, (5, 3) becoming 0x406, so a shifted or
        // swapped copy cannot pass by chance.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                source.surface->Row(y)[x] = 0x100 * (y + 1) + static_cast<Pixel>(x + 1);
        Canvas dest(8, 8);
        // A copy with nothing to transfer, because it is empty or lies outside the source, still
        // counts as success.
        EXPECT_TRUE(BitBlt(dest.dc, c.x, c.y, c.cx, c.cy, source.dc, c.xs, c.ys, SRCCOPY)) << c.what;
        dest.Expect(
            [&](int x, int y) {
                // Works backwards from the destination to the source pixel it should hold. In the
                // 1x1 case destination (4, 4) gives source (5, 3).
                const int sx = c.xs + x - c.x, sy = c.ys + y - c.y;
                const bool copied = x >= c.x && x < c.x + c.cx && y >= c.y && y < c.y + c.cy && sx >= 0 && sx < 6
                    && sy >= 0 && sy < 4;
                return copied ? source.surface->At(sx, sy) : kGuard;
            },
            c.what);
    }
}

TEST(RasterTest, OverlappingCopyWithinOneBitmapMovesRowsIntact)
{
    Canvas canvas(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            canvas.surface->Row(y)[x] = static_cast<Pixel>(10 * y + x);
    // Source and destination overlap by all but one row and column. Copying rows from the top down
    // in place would overwrite row 1 before it was read. Done properly, (1, 1) becomes 0 and (4,
    // 4) becomes 33, while row 0 and column 0 keep their values.
    ASSERT_TRUE(BitBlt(canvas.dc, 1, 1, 4, 4, canvas.dc, 0, 0, SRCCOPY));
    canvas.Expect([](int x, int y) { return static_cast<Pixel>(x == 0 || y == 0 ? 10 * y + x : 10 * (y - 1) + x - 1); },
        "moved down and right");
}

TEST(RasterTest, KeyedCopySkipsOnlyTheExactKey)
{
    Canvas source(3, 1);
    source.surface->Row(0)[0] = 0x72FF00;
    // One step away from the key in blue, and the next pixel one step away in red. Both must be
    // copied, so the comparison has no tolerance.
    source.surface->Row(0)[1] = 0x72FF01;
    source.surface->Row(0)[2] = 0x73FF00;
    Canvas dest(3, 1);
    // The key arrives as a COLORREF and has to be converted to the pixel layout before comparing,
    // otherwise 0x72FF00 would not match.
    ASSERT_TRUE(TransparentImage(dest.dc, 0, 0, 3, 1, source.dc, 0, 0, 3, 1, RGB(0x72, 0xFF, 0x00)));
    EXPECT_EQ(dest.surface->At(0, 0), kGuard);
    EXPECT_EQ(dest.surface->At(1, 0), 0x72FF01u);
    EXPECT_EQ(dest.surface->At(2, 0), 0x73FF00u);
    // A bitmap handle serves as the source too.
    Canvas again(3, 1);
    ASSERT_TRUE(TransparentImage(again.dc, 0, 0, 3, 1, source.bitmap, 0, 0, 3, 1, RGB(0x72, 0xFF, 0x00)));
    EXPECT_EQ(again.surface->pixels, dest.surface->pixels);
    // Stretching is refused.
    EXPECT_FALSE(TransparentImage(again.dc, 0, 0, 2, 1, source.dc, 0, 0, 3, 1, 0));
}

TEST(RasterTest, SurfaceDcDrawsOnlyInsideItsClipAtItsOrigin)
{
    auto surface = std::make_shared<Surface>(20, 12, kGuard);
    // Two overlapping clip rectangles; the union is drawn once.
    const RECT a { 4, 2, 10, 8 }, b { 8, 4, 14, 10 };
    // The clip rectangles are in surface coordinates and are not moved by the origin (3, 1), as
    // the check below compares them directly with surface positions. Drawing coordinates are moved
    // by it.
    HDC dc = platform::gfx::CreateSurfaceDC(surface, POINT { 3, 1 }, { a, b });
    ASSERT_NE(dc, nullptr);
    const RECT everything { -100, -100, 100, 100 };
    HBRUSH brush = CreateSolidBrush(kRed);
    FillRect(dc, &everything, brush);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(surface->At(x, y), Inside(a, x, y) || Inside(b, x, y) ? kRedPixel : kGuard) << x << "," << y;
    // Logical (0, 0) is the origin: a 1x1 fill at logical (2, 2) lands on (5, 3).
    std::fill(surface->pixels.begin(), surface->pixels.end(), kGuard);
    const RECT one { 2, 2, 3, 3 };
    FillRect(dc, &one, brush);
    EXPECT_EQ(surface->At(5, 3), kRedPixel);
    // The count shows that no second pixel was painted somewhere else.
    EXPECT_EQ(std::count(surface->pixels.begin(), surface->pixels.end(), kRedPixel), 1);
    DeleteObject(brush);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(RasterTest, PenLinesCoverTheirWidthAndLeaveTheEndPoint)
{
    struct Case {
        const char* what;
        int width;
        POINT from, to;
        RECT covered;
    };
    // A line stops before its end point, but a wide pen still covers its square around the last
    // point drawn. At width 2 from x = 1 to 6 the points are 1 to 5 and the cover reaches column
    // 6. At width 3 the square is centred, so points 2 to 4 cover columns 1 to 5 and the rows on
    // both sides.
    const Case cases[] = {
        { "1-pixel horizontal", 1, { 1, 2 }, { 6, 2 }, { 1, 2, 6, 3 } },
        { "2-pixel horizontal", 2, { 1, 2 }, { 6, 2 }, { 1, 2, 7, 4 } },
        { "2-pixel vertical", 2, { 3, 1 }, { 3, 5 }, { 3, 1, 5, 6 } },
        { "3-pixel horizontal", 3, { 2, 4 }, { 5, 4 }, { 1, 3, 6, 6 } },
    };
    for (const Case& c : cases) {
        Canvas canvas(8, 8);
        HPEN pen = CreatePen(PS_SOLID, c.width, kRed);
        HGDIOBJ old = SelectObject(canvas.dc, pen);
        MoveToEx(canvas.dc, c.from.x, c.from.y, nullptr);
        EXPECT_TRUE(LineTo(canvas.dc, c.to.x, c.to.y));
        canvas.Expect([&](int x, int y) { return Inside(c.covered, x, y) ? kRedPixel : kGuard; }, c.what);
        // The pen is taken out of the DC before it is deleted, the usual GDI order.
        SelectObject(canvas.dc, old);
        DeleteObject(pen);
    }
}

// Width 2: the pen's 2x2 square has its top-left on each point, so a
// horizontal line covers its row and the one below, a vertical one its
// column and the one to the right, and the square of the last point drawn
// reaches one past the end point.
TEST(RasterTest, LinesAreRecordedWithEndPointsPenAndBrush)
{
    Canvas canvas(8, 8);
    platform::gfx::LineRecorder lines;
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0, 208, 255));
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
    MoveToEx(canvas.dc, 1, 5, nullptr);
    EXPECT_TRUE(LineTo(canvas.dc, 6, 5));
    // LineTo succeeds with the null pen, but the recorder must not list it, which is why a single
    // call is expected below.
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(LineTo(canvas.dc, 0, 0)); // a null pen draws and records nothing
    SelectObject(canvas.dc, oldPen);
    SelectObject(canvas.dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    const auto calls = lines.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].from.x, 1);
    EXPECT_EQ(calls[0].from.y, 5);
    EXPECT_EQ(calls[0].to.x, 6);
    EXPECT_EQ(calls[0].to.y, 5);
    EXPECT_EQ(calls[0].width, 2);
    EXPECT_EQ(calls[0].colour, RGB(0, 208, 255));
    // The selected brush is recorded with the line although the line itself is painted with the
    // pen colour alone.
    EXPECT_TRUE(calls[0].hasBrush);
    EXPECT_EQ(calls[0].brushColour, RGB(255, 255, 255));
    canvas.Expect([](int x, int y) { return x >= 1 && x <= 6 && y >= 5 && y <= 6 ? 0x00D0FF : kGuard; }, "line");
}

TEST(RasterTest, BadHandlesAndSizesFailWithATrace)
{
    const std::size_t before = platform::gfx::LiveObjectCount();
    velka::test::TraceRecorder traces;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 4);
    // The bitmap was made compatible with this DC but does not belong to it, so it stays valid
    // after the DC has gone and is used further down.
    ASSERT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc)); // twice
    EXPECT_EQ(SelectObject(dc, bitmap), nullptr); // stale DC
    EXPECT_EQ(SetTextAlign(dc, TA_CENTER), GDI_ERROR);
    EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
    // The four calls above each report the dead handle. It is a lower bound because BitBlt
    // received that handle as both destination and source.
    EXPECT_GE(traces.count("stale"), 4);

    HDC other = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(other, bitmap);
    EXPECT_NE(old, nullptr);
    // The refusal must leave the bitmap intact, since the same handle is deleted successfully once
    // it has been deselected.
    EXPECT_FALSE(DeleteObject(bitmap)); // still selected
    HDC third = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(third, bitmap), nullptr); // one DC at a time
    SelectObject(other, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap)); // twice
    EXPECT_FALSE(BitBlt(other, 0, 0, -1, 1, third, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(nullptr, 0, 0, 1, 1, third, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(other, 0, 0, 1, 1, third, 0, 0, 0x00EE0086)); // not SRCCOPY
    // A zero or negative side, a side that is too long, and a size whose product overflows an int
    // are all refused with a null handle.
    for (auto [cx, cy] : { std::pair { 0, 4 }, { 4, -1 }, { 100000, 4 }, { INT_MAX, INT_MAX } })
        EXPECT_EQ(CreateCompatibleBitmap(other, cx, cy), nullptr) << cx << " x " << cy;
    EXPECT_EQ(SelectObject(other, nullptr), nullptr);
    DeleteDC(other);
    DeleteDC(third);
    // None of the refused calls may have left a half-made object behind.
    EXPECT_EQ(platform::gfx::LiveObjectCount(), before);
}

TEST(RasterTest, HugeCoordinatesNeitherOverflowNorDraw)
{
    Canvas source(4, 4, kRedPixel);
    Canvas dest(8, 8);
    // INT_MAX - 1 plus a width of INT_MAX overflows an int, so the edges need wider arithmetic.
    // The call still succeeds, with nothing to draw.
    EXPECT_TRUE(BitBlt(dest.dc, INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX, source.dc, INT_MIN, INT_MIN, SRCCOPY));
    // INT_MIN + INT_MAX is -1, so this copy ends just left of the destination. The source is red,
    // so a wrapped coordinate would leave a visible mark.
    EXPECT_TRUE(BitBlt(dest.dc, INT_MIN, 0, INT_MAX, 8, source.dc, 0, 0, SRCCOPY));
    dest.Expect([](int, int) { return kGuard; }, "untouched");
}

TEST(RasterTest, DisjointKeepsCoverage)
{
    // Two overlapping rectangles, one wholly inside the first, and one of zero width that must add
    // nothing.
    const std::vector<RECT> rects { { 0, 0, 5, 5 }, { 3, 3, 8, 8 }, { 1, 1, 2, 2 }, { 6, 0, 6, 9 } };
    const auto pieces = platform::gfx::Disjoint(rects);
    for (int y = -1; y < 10; ++y)
        for (int x = -1; x < 10; ++x) {
            // Membership in the input is combined with OR, in the pieces by adding. Equality thus
            // means that a covered point lies in exactly one piece: (4, 4) is in two of the input
            // rectangles but may count once in the result.
            int inRects = 0, inPieces = 0;
            for (const RECT& r : rects)
                inRects |= Inside(r, x, y);
            for (const RECT& r : pieces)
                inPieces += Inside(r, x, y);
            ASSERT_EQ(inPieces, inRects) << x << "," << y;
        }
    // Into a list that held something else, and into the list itself: the same pieces.
    std::vector<RECT> reused { { 9, 9, 10, 10 }, { 0, 0, 1, 1 } };
    platform::gfx::Disjoint(rects, reused);
    EXPECT_EQ(reused, pieces);
    // Input and output are the same vector, so the input must be read before it is overwritten.
    // Rectangles that are already disjoint come back unchanged and in the same order.
    platform::gfx::Disjoint(reused, reused);
    EXPECT_EQ(reused, pieces);
}

}
