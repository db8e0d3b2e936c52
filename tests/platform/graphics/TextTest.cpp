// Face resolution, GDI metrics, alignment, clipping and the glyph cache.
#include "platform/graphics/Font.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/TextSink.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using platform::gfx::Pixel;
using platform::gfx::Surface;

namespace {

constexpr Pixel kBackground = 0x000000;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A 400 x 60 black memory bitmap with an Arial font of the given height selected.
struct TextCanvas {
    HDC dc { CreateCompatibleDC(nullptr) };
    HBITMAP bitmap { CreateCompatibleBitmap(dc, 400, 60) };
    HGDIOBJ oldBitmap { SelectObject(dc, bitmap) };
    HFONT font;
    HGDIOBJ oldFont;
    std::shared_ptr<Surface> surface { platform::gfx::SurfaceOfBitmap(bitmap) };

    explicit TextCanvas(int height, int weight = FW_NORMAL, const char16_t* face = u"Arial")
        : font(CreateFontW(height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0x20, face))
        , oldFont(SelectObject(dc, font))
    {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, kWhite);
    }
    ~TextCanvas()
    {
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Clear() { std::fill(surface->pixels.begin(), surface->pixels.end(), kBackground); }
    // Bounding box of every pixel that is not background ({} when none).
    RECT Ink() const
    {
        RECT ink { INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN };
        for (int y = 0; y < surface->height; ++y)
            for (int x = 0; x < surface->width; ++x)
                if (surface->At(x, y) != kBackground)
                    ink = RECT { std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                        std::max(ink.bottom, y + 1) };
        return ink.left == INT32_MAX ? RECT {} : ink;
    }
    int Width(std::u16string_view text)
    {
        SIZE size {};
        EXPECT_TRUE(GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size));
        return size.cx;
    }
};

LOGFONTW Arial(int height, int weight = FW_NORMAL)
{
    LOGFONTW font;
    font.lfHeight = height;
    font.lfWeight = weight;
    std::u16string_view face = u"Arial";
    std::copy(face.begin(), face.end(), font.lfFaceName);
    return font;
}

TEST(TextTest, ArialResolvesToLiberationSansAndHangulToNanumGothic)
{
    EXPECT_EQ(platform::gfx::FontFor(Arial(20))->Family(), "Liberation Sans");
    TextCanvas canvas(20);
    platform::gfx::TextRecorder recorder;
    const std::u16string mixed = u"CD를 읽고";
    ExtTextOutW(canvas.dc, 0, 0, 0, nullptr, mixed.data(), static_cast<UINT>(mixed.size()), nullptr);
    ASSERT_EQ(recorder.Calls().size(), 1u);
    EXPECT_EQ(recorder.Calls()[0].faceUsed, "Liberation Sans+NanumGothic");
}

TEST(TextTest, MissingGlyphsAndUnpairedSurrogatesShowABox)
{
    auto font = platform::gfx::FontFor(Arial(20));
    const std::u16string text { u'A', char16_t(0xD800), u'B', char16_t(0xDC00) };
    const auto placed = font->Layout(text);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].face, 0);
    EXPECT_EQ(placed[1].face, -1);
    EXPECT_EQ(placed[3].face, -1);
    EXPECT_GT(placed[1].glyph->advance, 0);
    // A private-use code point of plane 16 that no font has.
    const std::u16string nowhere { char16_t(0xDBFF), char16_t(0xDFFD) };
    const auto none = font->Layout(nowhere);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].face, -1);
    EXPECT_EQ(none[0].units, 2);
}

TEST(TextTest, PositiveHeightIsTheCellNegativeTheEm)
{
    for (int height : { 18, 20, 31 }) {
        TextCanvas canvas(height);
        TEXTMETRICW metrics;
        ASSERT_TRUE(GetTextMetricsW(canvas.dc, &metrics));
        EXPECT_EQ(metrics.tmHeight, height);
        EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, height);
        SIZE size {};
        ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, u"Hi", 2, &size));
        EXPECT_EQ(size.cy, height);
    }
    TextCanvas em(-20);
    TEXTMETRICW metrics;
    ASSERT_TRUE(GetTextMetricsW(em.dc, &metrics));
    EXPECT_GT(metrics.tmHeight, 20); // the cell adds the face's line gap around the em
}

TEST(TextTest, AlignmentPointsAtHeight20)
{
    const std::u16string text = u"Volume 12";
    TextCanvas canvas(20);
    const int width = canvas.Width(text);
    ASSERT_GT(width, 40);
    constexpr int x = 200, y = 10;
    canvas.Clear();
    SetTextAlign(canvas.dc, TA_LEFT);
    ExtTextOutW(canvas.dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    const RECT left = canvas.Ink();
    const std::vector<Pixel> leftPixels = canvas.surface->pixels;
    // Ink stays inside the cell that starts at the point.
    EXPECT_GE(left.left, x);
    EXPECT_LE(left.left, x + 2);
    EXPECT_LE(left.right, x + width + 1);
    EXPECT_GE(left.top, y);
    EXPECT_LE(left.bottom, y + 20);

    struct Case {
        UINT align;
        int shift;
    };
    for (const Case& c : { Case { TA_CENTER, width / 2 }, Case { TA_RIGHT, width } }) {
        canvas.Clear();
        SetTextAlign(canvas.dc, c.align);
        ExtTextOutW(canvas.dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
        // The same pixels, moved left by the shift.
        for (int row = 0; row < 60; ++row)
            for (int col = 0; col < 400; ++col) {
                const int from = col + c.shift;
                const Pixel expected
                    = from < 400 ? leftPixels[static_cast<std::size_t>(row) * 400 + from] : kBackground;
                ASSERT_EQ(canvas.surface->At(col, row), expected) << "align " << c.align << " at " << col << "," << row;
            }
    }
    canvas.Clear();
    SetTextAlign(canvas.dc, TA_BASELINE);
    TEXTMETRICW metrics;
    GetTextMetricsW(canvas.dc, &metrics);
    ExtTextOutW(canvas.dc, x, y + metrics.tmAscent, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    EXPECT_EQ(canvas.surface->pixels, leftPixels);
}

TEST(TextTest, NothingIsDrawnPastTheClipRectangle)
{
    TextCanvas canvas(20);
    canvas.Clear();
    const std::u16string text = u"A text much wider than its rectangle";
    const RECT clip { 50, 12, 120, 25 };
    ExtTextOutW(canvas.dc, 40, 5, ETO_CLIPPED, &clip, text.data(), static_cast<UINT>(text.size()), nullptr);
    const RECT ink = canvas.Ink();
    EXPECT_GE(ink.left, clip.left);
    EXPECT_GE(ink.top, clip.top);
    EXPECT_LE(ink.right, clip.right);
    EXPECT_LE(ink.bottom, clip.bottom);
    EXPECT_GT(ink.right - ink.left, 50); // and it did draw
}

TEST(TextTest, OpaqueOptionFillsTheRectangleWithTheBackgroundColour)
{
    TextCanvas canvas(20);
    canvas.Clear();
    SetBkColor(canvas.dc, RGB(0, 0, 255));
    const RECT rect { 10, 10, 30, 20 };
    ExtTextOutW(canvas.dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 400; ++x)
            ASSERT_EQ(
                canvas.surface->At(x, y), x >= 10 && x < 30 && y >= 10 && y < 20 ? Pixel { 0x0000FF } : kBackground);
}

TEST(TextTest, CachedGlyphsDrawTheSamePixelsAsFreshOnes)
{
    const std::u16string text = u"Cached 0123 온도";
    TextCanvas canvas(19, FW_BOLD);
    canvas.Clear();
    ExtTextOutW(canvas.dc, 3, 4, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    ExtTextOutW(canvas.dc, 3, 30, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr); // from cache
    const std::vector<Pixel> cached = canvas.surface->pixels;
    platform::gfx::test::SetGlyphCacheEnabled(false);
    canvas.Clear();
    ExtTextOutW(canvas.dc, 3, 4, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    ExtTextOutW(canvas.dc, 3, 30, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    platform::gfx::test::SetGlyphCacheEnabled(true);
    EXPECT_EQ(canvas.surface->pixels, cached);
    // Forgotten instances and glyphs come back the same.
    platform::gfx::test::ForgetFonts();
    canvas.Clear();
    ExtTextOutW(canvas.dc, 3, 4, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    ExtTextOutW(canvas.dc, 3, 30, 0, nullptr, text.data(), static_cast<UINT>(text.size()), nullptr);
    EXPECT_EQ(canvas.surface->pixels, cached);
}

TEST(TextTest, BoldIsHeavierAndWholePixelAdvancesAddUp)
{
    TextCanvas regular(20, FW_NORMAL), bold(20, 600);
    const std::u16string text = u"HHHH";
    auto ink = [&](TextCanvas& c) {
        c.Clear();
        ExtTextOutW(c.dc, 0, 0, 0, nullptr, text.data(), 4, nullptr);
        long sum = 0;
        for (Pixel p : c.surface->pixels)
            sum += p & 0xFF;
        return sum;
    };
    EXPECT_GT(ink(bold), ink(regular) * 11 / 10);
    EXPECT_EQ(regular.Width(text), 4 * regular.Width(u"H")); // no kerning, whole pixels
}

TEST(TextTest, TheSinkRecordsEachCall)
{
    TextCanvas canvas(20);
    SetTextAlign(canvas.dc, TA_CENTER);
    platform::gfx::TextRecorder recorder;
    const RECT clip { 10, 20, 110, 40 };
    ExtTextOutW(canvas.dc, 60, 20, ETO_CLIPPED, &clip, u"FM 1", 4, nullptr);
    RECT box { 0, 0, 100, 30 };
    DrawTextW(canvas.dc, u"&Setup", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, "ExtTextOut");
    EXPECT_EQ(calls[0].point, (POINT { 60, 20 }));
    EXPECT_EQ(calls[0].options, ETO_CLIPPED);
    EXPECT_TRUE(calls[0].hasClip);
    EXPECT_EQ(calls[0].clip, clip);
    EXPECT_EQ(calls[0].align, TA_CENTER);
    EXPECT_EQ(calls[0].bkMode, TRANSPARENT);
    EXPECT_EQ(calls[0].textColour, kWhite);
    EXPECT_EQ(calls[0].fontAsked.lfHeight, 20);
    EXPECT_EQ(std::u16string(calls[0].fontAsked.lfFaceName), u"Arial");
    EXPECT_EQ(calls[0].faceUsed, "Liberation Sans");
    EXPECT_EQ(calls[0].text, u"FM 1");
    EXPECT_EQ(calls[1].call, "DrawText");
    EXPECT_EQ(calls[1].text, u"Setup");
}

TEST(TextTest, DrawTextCentresOneLineAndMeasures)
{
    TextCanvas canvas(20);
    RECT measure { 5, 5, 5, 5 };
    EXPECT_EQ(DrawTextW(canvas.dc, u"Radio", -1, &measure, DT_CALCRECT | DT_SINGLELINE), 20);
    EXPECT_EQ(measure.right - measure.left, canvas.Width(u"Radio"));
    EXPECT_EQ(measure.bottom - measure.top, 20);
    canvas.Clear();
    RECT box { 100, 0, 300, 60 };
    DrawTextW(canvas.dc, u"Radio", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const RECT ink = canvas.Ink();
    EXPECT_NEAR((ink.left + ink.right) / 2, 200, 3);
    EXPECT_GE(ink.top, 20);
    EXPECT_LE(ink.bottom, 40);
}

}

namespace {

TEST(TextTest, AFontDeletedWhileSelectedFallsBackToTheSystemFont)
{
    velka::test::TraceRecorder traces;
    TextCanvas canvas(20);
    canvas.Clear();
    HFONT doomed = CreateFontW(31, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ previous = SelectObject(canvas.dc, doomed);
    ASSERT_TRUE(DeleteObject(doomed));
    EXPECT_TRUE(ExtTextOutW(canvas.dc, 0, 0, 0, nullptr, u"Hi", 2, nullptr));
    EXPECT_NE(canvas.Ink().right, 0);
    EXPECT_GE(traces.count("stale"), 1);
    SelectObject(canvas.dc, previous);
}

}
