// The off-screen buffer, the bitmap scope and the text scope.
#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "platform/graphics/TextSink.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>

using platform::gfx::Pixel;

namespace {

// Checks the drawing primitives by drawing into off-screen buffers and reading pixels back through
// the surface behind the DC, or by recording the text calls that reach the GDI layer. The fixture
// counts live GDI objects before the test body and again after it, so whatever a test creates must
// be released by the time its locals are gone. Pixels read back are 0xRRGGBB while RGB() builds a
// COLORREF with red in the low byte, so RGB(1, 2, 3) is expected as 0x010203. PixelAt needs a
// buffer that currently has a DC.
Pixel PixelAt(CDrawingMemoryBuffer& buffer, int x, int y)
{
    return platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc())->At(x, y);
}

class PrimitivesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_screen.CreateCompatibleDC(nullptr);
        // Taken after the screen DC exists, because m_screen is a fixture member and still alive
        // when TearDown counts again. Counting before it would report one object too many in each
        // test.
        m_before = platform::gfx::LiveObjectCount();
    }
    void TearDown() override { EXPECT_EQ(platform::gfx::LiveObjectCount(), m_before) << "GDI objects leaked"; }

    CDC m_screen;
    std::size_t m_before { 0 };
};

TEST_F(PrimitivesTest, CreatingAgainReplacesTheBitmapAndFillsWithTheNewColour)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 800, 528, RGB(1, 2, 3)));
    // (799, 527) is the last pixel of the bitmap, so the fill has reached the far corner.
    EXPECT_EQ(PixelAt(buffer, 799, 527), 0x010203u);
    // Create runs again without a Destroy in between. The first bitmap and DC must be released on
    // the way, or the count in TearDown comes out too high.
    ASSERT_TRUE(buffer.Create(&m_screen, 100, 100, RGB(0xFF, 0, 0)));
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    EXPECT_EQ(surface->width, 100);
    EXPECT_EQ(surface->height, 100);
    EXPECT_TRUE(std::all_of(surface->pixels.begin(), surface->pixels.end(), [](Pixel p) { return p == 0xFF0000; }));
    // Dirties a corner first, so that Clear has something to undo. Clear takes no colour and must
    // fall back on the one given to the latest Create.
    buffer.GetDC()->FillSolidRect(0, 0, 10, 10, RGB(0, 0, 0));
    buffer.Clear();
    EXPECT_EQ(PixelAt(buffer, 5, 5), 0xFF0000u);
}

TEST_F(PrimitivesTest, AnEmptyBufferHasNoDcAndDestroysQuietly)
{
    velka::test::TraceRecorder traces;
    CDrawingMemoryBuffer buffer;
    EXPECT_EQ(buffer.GetDC(), nullptr);
    // Before a Create the buffer reports its initial size and a white fill, though it has no
    // bitmap behind it.
    EXPECT_EQ(buffer.GetWidth(), 10);
    EXPECT_EQ(buffer.GetFillColour(), 0xFFFFFFu);
    buffer.Destroy();
    // The second call shows that Destroy may be repeated, and the trace check below that neither
    // call touches a handle that is not there.
    buffer.Destroy();
    EXPECT_EQ(buffer.GetDC(), nullptr);
    EXPECT_TRUE(traces.lines().empty());
}

TEST_F(PrimitivesTest, ScreenSizedIsTheVirtualScreen)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.CreateScreenSized(&m_screen, 0));
    // The size comes from the platform's virtual screen, 800 x 480 here, and not from the DC
    // passed in.
    EXPECT_EQ(buffer.GetWidth(), 800);
    EXPECT_EQ(buffer.GetHeight(), 480);
}

TEST_F(PrimitivesTest, AFailedSelectionDeletesTheDcOnceAndDestroyReleasesTheRest)
{
    velka::test::TraceRecorder traces;
    CDrawingMemoryBuffer buffer;
    // Makes a selection inside Create fail, the step after both the DC and the bitmap have been
    // made. Create must then give up the DC itself and forget it, while the bitmap stays with the
    // buffer until Destroy.
    platform::gfx::test::FailSelectObject(1);
    EXPECT_FALSE(buffer.Create(&m_screen, 50, 50, 0));
    EXPECT_EQ(buffer.GetDC(), nullptr);
    buffer.Destroy();
    // Deleting a DC handle a second time leaves a "stale" trace, so a count of zero means Destroy
    // did not repeat what Create had already done.
    EXPECT_EQ(traces.count("stale"), 0) << "the DC was deleted twice";
    // TearDown checks that the bitmap went too.
}

TEST_F(PrimitivesTest, AFailedBitmapKeepsTheDcUntilDestroy)
{
    CDrawingMemoryBuffer buffer;
    // A width of 0 makes the bitmap creation fail, and by then the DC exists. Unlike a failed
    // selection, this failure leaves the DC in place, so a non-null GetDC() does not prove that
    // Create succeeded.
    EXPECT_FALSE(buffer.Create(&m_screen, 0, 50, 0));
    EXPECT_NE(buffer.GetDC(), nullptr);
    buffer.Destroy();
    EXPECT_EQ(buffer.GetDC(), nullptr);
}

TEST_F(PrimitivesTest, BitmapScopeCopiesAndPutsThePreviousObjectBack)
{
    CDrawingMemoryBuffer target, art;
    ASSERT_TRUE(target.Create(&m_screen, 20, 20, RGB(0, 0, 0)));
    CBitmap sprite;
    ASSERT_TRUE(sprite.CreateCompatibleBitmap(&m_screen, 4, 4));
    auto pixels = platform::gfx::SurfaceOfBitmap(sprite);
    std::fill(pixels->pixels.begin(), pixels->pixels.end(), 0x72FF00);
    // The only pixel that is not the key colour. It sits at (1, 1), so a keyed copy to (5, 5) may
    // change the target at (6, 6) and nowhere else.
    pixels->Row(1)[1] = 0x336699;
    {
        // The braces bound how long the sprite stays selected. A bitmap can be selected into one
        // DC at a time, so the scope has to end before DrawBitmapFrame can use the same sprite.
        CDrawBitmapDC source(target.GetDC(), &sprite);
        ASSERT_NE(source.GetSafeHdc(), nullptr);
        EXPECT_TRUE(TransparentImage(
            target.GetDC()->GetSafeHdc(), 5, 5, 4, 4, source.GetSafeHdc(), 0, 0, 4, 4, kTransparentColour));
    }
    EXPECT_EQ(PixelAt(target, 6, 6), 0x336699u);
    EXPECT_EQ(PixelAt(target, 5, 5), 0u);
    // The scope ended, so the bitmap is free to be selected and deleted again.
    DrawBitmapFrame(target.GetDC(), &sprite, RECT { 0, 0, 2, 2 });
    // DrawBitmapFrame copies without a key, so the key colour itself arrives on the target.
    EXPECT_EQ(PixelAt(target, 0, 0), 0x72FF00u);
    // A bitmap that is still selected refuses deletion, so success here shows that both users have
    // let go of it.
    EXPECT_TRUE(sprite.DeleteObject());
}

TEST_F(PrimitivesTest, NullBitmapScopeIsADebugCheckOnly)
{
    velka::test::TraceRecorder traces;
    {
        // A null bitmap is reported in the trace and construction carries on, so the caller gets
        // neither an exception nor an abort.
        CDrawBitmapDC source(&m_screen, nullptr);
        EXPECT_FALSE(BitBlt(m_screen.GetSafeHdc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    }
    EXPECT_GE(traces.count("DrawHelper"), 1);
}

// The four DC attributes a text scope changes, gathered so that one comparison covers them. The
// font is compared by handle: an equal-looking new font would not count as restored.
struct DcState {
    UINT align;
    int bkMode;
    COLORREF colour;
    HGDIOBJ font;
    bool operator==(const DcState&) const = default;
};

DcState StateOf(CDC& dc)
{
    return DcState { dc.GetTextAlign(), dc.GetBkMode(), dc.GetTextColor(), GetCurrentObject(dc, OBJ_FONT) };
}

TEST_F(PrimitivesTest, TextScopesRestoreTheTargetInReverseOrder)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 100, 40, 0));
    CDC& dc = *buffer.GetDC();
    // Right alignment and a nearly black colour differ from the defaults of a fresh DC. A scope
    // that reset the DC instead of restoring what it found would fail the last comparison.
    dc.SetTextAlign(TA_RIGHT);
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(RGB(1, 1, 1));
    const DcState before = StateOf(dc);
    {
        CDrawTextContext outer(&dc, 20, 0, FW_NORMAL, TA_CENTER, RGB(2, 2, 2));
        const DcState inOuter = StateOf(dc);
        EXPECT_EQ(inOuter.align, TA_CENTER);
        EXPECT_EQ(inOuter.bkMode, TRANSPARENT);
        EXPECT_EQ(inOuter.colour, RGB(2, 2, 2));
        EXPECT_NE(inOuter.font, before.font);
        {
            // Nested on the same DC, so this scope saves the outer scope's values, not the
            // original ones. The inner one must end first; in the other order the DC would be left
            // with the outer settings.
            CDrawTextContext inner(&dc, 31, 0, FW_BOLD, RGB(3, 3, 3));
            EXPECT_EQ(dc.GetTextAlign(), TA_LEFT); // the five-argument form always sets TA_LEFT
            EXPECT_EQ(dc.GetTextColor(), RGB(3, 3, 3));
            // The recorder sees the text calls made while it is alive and keeps the font as it was
            // requested, which lets the test check the request itself and not the font that was
            // picked for it.
            platform::gfx::TextRecorder recorder;
            inner.GetDC()->ExtTextOut(0, 0, ETO_CLIPPED, CRect(0, 0, 100, 40), u"12");
            ASSERT_EQ(recorder.Calls().size(), 1u);
            EXPECT_EQ(recorder.Calls()[0].fontAsked.lfHeight, 31);
            EXPECT_EQ(recorder.Calls()[0].fontAsked.lfWeight, FW_BOLD);
            EXPECT_EQ(recorder.Calls()[0].fontAsked.lfQuality, CLEARTYPE_QUALITY);
            EXPECT_EQ(recorder.Calls()[0].fontAsked.lfPitchAndFamily, 0x20);
        }
        // Only the inner scope has ended here, so the outer font, alignment, mode and colour must
        // be back.
        EXPECT_EQ(StateOf(dc), inOuter);
    }
    EXPECT_EQ(StateOf(dc), before);
}

TEST_F(PrimitivesTest, TextHelperPlacesByAlignment)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 200, 40, 0));
    platform::gfx::TextRecorder recorder;
    // The width of 101 is odd on purpose of the centre check: (10 + 111) / 2 is 60.5 and becomes
    // 60. The right-aligned anchor is the exclusive edge 111, not the last pixel 110.
    const RECT rect { 10, 5, 111, 30 };
    DrawTextInRect(buffer.GetDC(), u"a", rect, 20, FW_NORMAL, TA_LEFT, 0xEDE9E5);
    DrawTextInRect(buffer.GetDC(), u"b", rect, 20, FW_NORMAL, TA_CENTER, 0xEDE9E5);
    DrawTextInRect(buffer.GetDC(), u"c", rect, 20, FW_NORMAL, TA_RIGHT, 0xEDE9E5);
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].point, (POINT { 10, 5 }));
    EXPECT_EQ(calls[1].point, (POINT { 60, 5 }));
    EXPECT_EQ(calls[2].point, (POINT { 111, 5 }));
    for (const auto& call : calls) {
        // The helper passes the clip flag alone, with no opaque background, and clips to the full
        // rectangle whichever alignment was asked for.
        EXPECT_EQ(call.options, ETO_CLIPPED);
        EXPECT_EQ(call.clip, rect);
    }
}

// VelkaGUI's texts: a font width, character set 0 and the default quality.
TEST_F(PrimitivesTest, TextStyleCarriesWidthCharacterSetAndQuality)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 200, 40, 0));
    platform::gfx::TextRecorder recorder;
    // The fields are height, font width, weight, alignment, colour and font. The second call below
    // gives no width or TextFont and must fall back to width 0, the default character set and
    // ClearType.
    const TextStyle style { 22, 10, FW_BOLD, TA_CENTER, RGB(255, 255, 255),
        TextFont { ANSI_CHARSET, DEFAULT_QUALITY } };
    DrawTextInRect(buffer.GetDC(), u"a", RECT { 0, 0, 100, 30 }, style);
    DrawTextInRect(buffer.GetDC(), u"b", RECT { 0, 0, 100, 30 }, 22, FW_BOLD, TA_CENTER, RGB(255, 255, 255));
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].fontAsked.lfWidth, 10);
    EXPECT_EQ(calls[0].fontAsked.lfCharSet, ANSI_CHARSET);
    EXPECT_EQ(calls[0].fontAsked.lfQuality, DEFAULT_QUALITY);
    EXPECT_EQ(calls[1].fontAsked.lfWidth, 0);
    EXPECT_EQ(calls[1].fontAsked.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(calls[1].fontAsked.lfQuality, CLEARTYPE_QUALITY);
}

// A memory DC clipped to two rectangles: only their pixels change, the
// helpers whose rectangles miss both make no copy and no text, and the
// clip lifted draws everywhere again.
TEST_F(PrimitivesTest, ClippedBufferDrawsOnlyInsideItsRectangles)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 100, 60, 0));
    CDC& dc = *buffer.GetDC();
    ASSERT_TRUE(platform::gfx::SelectClipRects(dc.GetSafeHdc(), { RECT { 0, 0, 10, 10 }, RECT { 50, 50, 60, 60 } }));
    EXPECT_TRUE(dc.RectVisible(CRect(5, 5, 20, 20)));
    // Bottom edges are exclusive, so this rectangle meets the second clip rectangle in row 50
    // alone, and that is enough to be visible.
    EXPECT_TRUE(dc.RectVisible(CRect(55, 40, 70, 51)));
    // This one exactly fills the space between the two clip rectangles and shares edges with them
    // but no pixel. It lies inside their bounding box, so a test against the box alone would
    // wrongly answer true.
    EXPECT_FALSE(dc.RectVisible(CRect(10, 0, 50, 50)));
    dc.FillSolidRect(0, 0, 100, 60, RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(buffer, 9, 9), 0x0000FFu);
    EXPECT_EQ(PixelAt(buffer, 55, 55), 0x0000FFu);
    // Column 10 is the exclusive right edge of the first rectangle, so it is the first pixel the
    // fill must leave alone.
    EXPECT_EQ(PixelAt(buffer, 10, 9), 0u);
    EXPECT_EQ(PixelAt(buffer, 30, 30), 0u);
    {
        platform::gfx::TextRecorder recorder;
        DrawTextInRect(&dc, u"x", RECT { 20, 20, 40, 40 }, 20, FW_NORMAL, TA_LEFT, 0);
        DrawTextInRect(&dc, u"y", RECT { 0, 0, 40, 40 }, 20, FW_NORMAL, TA_LEFT, 0);
        // The rectangle of "x" misses the clip and its call is dropped before it reaches the text
        // layer. That of "y" overlaps the first clip rectangle, and a partly visible text is still
        // sent.
        ASSERT_EQ(recorder.Calls().size(), 1u);
        EXPECT_EQ(recorder.Calls()[0].text, u"y");
    }
    ASSERT_TRUE(platform::gfx::ResetClip(dc.GetSafeHdc()));
    EXPECT_TRUE(dc.RectVisible(CRect(10, 0, 50, 50)));
    dc.FillSolidRect(0, 0, 100, 60, RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(buffer, 30, 30), 0x00FF00u);
}

// A row of pixels draws what as many one-pixel fills draw: clipped, cut at
// the bitmap's edges, nothing for a row outside it.
TEST_F(PrimitivesTest, PixelRowDrawsAsOnePixelFills)
{
    CDrawingMemoryBuffer byRow;
    CDrawingMemoryBuffer byPixel;
    ASSERT_TRUE(byRow.Create(&m_screen, 40, 8, 0));
    ASSERT_TRUE(byPixel.Create(&m_screen, 40, 8, 0));
    // The second rectangle runs to x = 50 on a bitmap 40 wide, so the clip must also be cut at the
    // bitmap's edge.
    const std::vector<RECT> clip { RECT { 0, 0, 12, 8 }, RECT { 20, 2, 50, 8 } };
    // 48 colours are more than the 40 columns, so a row starting at 0 or later overruns the right
    // edge. Green stays at 208 or above, which keeps each colour different from the black of an
    // undrawn pixel.
    std::array<COLORREF, 48> colours;
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = RGB(static_cast<BYTE>(i * 5), static_cast<BYTE>(255 - i), static_cast<BYTE>(i));
    for (CDrawingMemoryBuffer* buffer : { &byRow, &byPixel })
        ASSERT_TRUE(platform::gfx::SelectClipRects(buffer->GetDC()->GetSafeHdc(), clip));
    struct Row {
        int x, y;
    };
    // The starts cover a row cut on the left, one that crosses the clip gap, one whose last colour
    // lands inside, and two rows just above and below the bitmap. Those last two draw nothing yet
    // still return true.
    for (const Row row : { Row { -3, 0 }, Row { 5, 3 }, Row { -20, 7 }, Row { 0, -1 }, Row { 0, 8 } }) {
        EXPECT_TRUE(platform::gfx::DrawPixelRow(byRow.GetDC()->GetSafeHdc(), row.x, row.y, colours));
        for (std::size_t i = 0; i < colours.size(); ++i)
            byPixel.GetDC()->FillSolidRect(row.x + static_cast<int>(i), row.y, 1, 1, colours[i]);
    }
    const auto drawn = platform::gfx::SurfaceOfDC(byRow.GetDC()->GetSafeHdc());
    EXPECT_EQ(drawn->pixels, platform::gfx::SurfaceOfDC(byPixel.GetDC()->GetSafeHdc())->pixels);
    // Fixed points guard against both buffers being wrong in the same way. The row at x = -3 puts
    // colour 3 at x = 0, x = 15 lies in the gap between the clip rectangles, and the row at x =
    // -20 puts colour 47 at x = 27.
    EXPECT_EQ(PixelAt(byRow, 0, 0), platform::gfx::PixelFromColorRef(colours[3]));
    EXPECT_EQ(PixelAt(byRow, 15, 3), 0u);
    EXPECT_EQ(PixelAt(byRow, 27, 7), platform::gfx::PixelFromColorRef(colours[47]));
}

// Runs of three pixels and gaps of three; the gaps take the background
// colour only in OPAQUE mode; wider than one pixel the pen draws solid.
TEST_F(PrimitivesTest, DottedLineDrawsRunsOfThree)
{
    CDrawingMemoryBuffer buffer;
    ASSERT_TRUE(buffer.Create(&m_screen, 40, 10, 0));
    CDC& dc = *buffer.GetDC();
    dc.SetBkMode(TRANSPARENT);
    DrawLine(&dc, PS_DOT, 0, 1, 12, 1, 1, RGB(255, 0, 0));
    const Pixel red = 0xFF0000u;
    // Pixel 12 would start a new red run, so its black also proves that the end point is not
    // drawn.
    const Pixel expected[] = { red, red, red, 0, 0, 0, red, red, red, 0, 0, 0, 0 };
    for (int x = 0; x < 13; ++x)
        EXPECT_EQ(PixelAt(buffer, x, 1), expected[x]) << x;
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(RGB(0, 0, 255));
    DrawLine(&dc, PS_DOT, 0, 3, 6, 3, 1, RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(buffer, 2, 3), red);
    EXPECT_EQ(PixelAt(buffer, 4, 3), 0x0000FFu);
    DrawLine(&dc, PS_DOT, 0, 6, 12, 6, 2, RGB(255, 0, 0));
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(PixelAt(buffer, x, 6), red) << x;
}

// Several framework objects may bind one handle: the first bound is found
// until it lets go, then the next; with none bound, a temporary that is not
// any of them. Other handles bound in between keep their own.
TEST_F(PrimitivesTest, FromHandleFindsTheFirstBoundObjectUntilItLetsGo)
{
    LOGFONTW font {};
    font.lfHeight = 20;
    CFont first, second, other;
    ASSERT_TRUE(first.CreateFontIndirect(&font));
    ASSERT_TRUE(other.CreateFontIndirect(&font));
    const HGDIOBJ handle = first.GetSafeHandle();
    // Both objects now hold the same font handle. Each must be detached before it is destroyed, or
    // the font would be deleted more than once.
    ASSERT_TRUE(second.Attach(handle));
    EXPECT_EQ(CFont::FromHandle(handle), &first);
    EXPECT_EQ(CGdiObject::FromHandle(handle), &first);
    EXPECT_EQ(CFont::FromHandle(other), &other);
    first.Detach();
    EXPECT_EQ(CFont::FromHandle(handle), &second);
    EXPECT_EQ(CFont::FromHandle(other), &other);
    second.Detach();
    CFont* temporary = CFont::FromHandle(handle);
    ASSERT_NE(temporary, nullptr);
    EXPECT_NE(temporary, &first);
    EXPECT_NE(temporary, &second);
    EXPECT_EQ(temporary->GetSafeHandle(), handle);
    // After both Detach calls no named object owns the font, so the test deletes it by hand, or
    // TearDown would count it as a leak.
    EXPECT_TRUE(::DeleteObject(handle));

    CDC a, b;
    ASSERT_TRUE(a.CreateCompatibleDC(&m_screen));
    ASSERT_TRUE(b.Attach(a.GetSafeHdc()));
    EXPECT_EQ(CDC::FromHandle(a.GetSafeHdc()), &a);
    EXPECT_EQ(CDC::FromHandle(m_screen.GetSafeHdc()), &m_screen);
    // Ownership passes to b once a has let go. The handle value is kept only for the lookup, which
    // must come before b deletes the DC.
    const HDC hdc = a.Detach();
    EXPECT_EQ(CDC::FromHandle(hdc), &b);
    EXPECT_TRUE(b.DeleteDC());
}

// The picture buffer is drawn by one thread while another copies it out.
TEST_F(PrimitivesTest, OneBufferDrawnAndCopiedFromTwoThreads)
{
    CDrawingMemoryBuffer picture, screen;
    ASSERT_TRUE(picture.Create(&m_screen, 100, 100, 0));
    ASSERT_TRUE(screen.Create(&m_screen, 200, 200, 0));
    const HDC pictureDc = picture.GetDC()->GetSafeHdc();
    const HDC screenDc = screen.GetDC()->GetSafeHdc();
    std::atomic<bool> done { false };
    std::thread painter([&] {
        for (int i = 0; i < 200; ++i)
            platform::gfx::FillSolid(pictureDc, RECT { 0, 0, 100, 100 }, RGB(i, i, i));
        done = true;
    });
    int copies = 0;
    // The second condition guarantees one copy even if the painter finishes before this loop is
    // first tested.
    while (!done || copies == 0) {
        // EXPECT and not ASSERT: a fatal assertion would return while the painter is still
        // joinable, and destroying a joinable std::thread terminates the program.
        EXPECT_TRUE(BitBlt(screenDc, 50, 50, 100, 100, pictureDc, 0, 0, SRCCOPY));
        ++copies;
    }
    painter.join();
    // Each copy took one whole frame: the copied block is one colour.
    auto surface = platform::gfx::SurfaceOfDC(screenDc);
    // Which grey was caught depends on timing, so the pixels are compared with each other and not
    // with a fixed colour. Each copy overwrites the block, so this looks at the last one.
    const Pixel first = surface->At(50, 50);
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 150; ++x)
            ASSERT_EQ(surface->At(x, y), first);
}

}
