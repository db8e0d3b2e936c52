// The drawing object on fresh record copies (tests/support's paint scene).
// Read-back helpers name a layout rectangle and tell which
// bitmap, frame and offset of the `signature` artwork lies there; texts and
// lines come from the recording sinks.
#pragma once

#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/BitmapIds.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/Layout.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "platform/Text.h"
#include "platform/afx/CWnd.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resource.h"
#include "platform/graphics/TextSink.h"
#include "tests/support/Signature.h"
#include "tests/support/VelkaPaintScene.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace velka::test {

inline constexpr char kVelkaProgram[] = "VelkaGUI";
inline constexpr int kFullCx = kVelkaFullCx;
inline constexpr int kFullCy = kVelkaFullCy;
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kSelected = RGB(46, 49, 146);
inline constexpr int kOff = CZovazodUdozOzar::kAudioScreenOff;
inline constexpr int kSource = CZovazodUdozOzar::kAudioScreenSource;
inline constexpr int kMenu = CZovazodUdozOzar::kAudioScreenMenu;

// A bitmap and its frame, as Element reads them back.
using E = std::pair<int, int>;

// What a pixel of the picture came from.
struct Probe {
    int id { 0 }; // 0: no bitmap (text, black)
    int frame { 0 };
    int dx { 0 }; // offset in the frame, mod 16
    int dy { 0 };
};

class ScreensFixture : public ::testing::Test, public VelkaPaintScene {
protected:
    void SetUp() override { ASSERT_TRUE(Create(ResourceDirectory(kVelkaProgram))); }

    void PaintFull(const std::vector<RECT>& region = {}) { ASSERT_TRUE(VelkaPaintScene::PaintFull(region)); }
    void PaintBar() { ASSERT_TRUE(VelkaPaintScene::PaintBar()); }
    platform::gfx::Surface Snapshot(CDrawingMemoryBuffer& buffer)
    {
        return *platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    }

    platform::gfx::Pixel PixelAt(CDrawingMemoryBuffer& buffer, LONG x, LONG y)
    {
        return platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc())->At(x, y);
    }
    // The pixel (dx, dy) inside `rect` of the full screen (or the bar).
    Probe At(const RECT& rect, LONG dx = 8, LONG dy = 8, bool onBar = false)
    {
        const auto pixel = PixelAt(onBar ? bar : full, rect.left + dx, rect.top + dy);
        const auto decoded = DecodeSignature(kVelkaProgram, pixel);
        if (decoded.key || !ProgramSheet(kVelkaProgram, decoded.id))
            return Probe {};
        return Probe { decoded.id, decoded.cell, decoded.offsetX, decoded.offsetY };
    }

    // The bitmap and frame at (dx, dy) of `rect` on the full screen; 0 for
    // the audio area's backgrounds and the full-screen background.
    std::pair<int, int> Element(const RECT& rect, LONG dx = 8, LONG dy = 8)
    {
        const Probe p = At(rect, dx, dy);
        switch (p.id) {
        case IDB_VELKA_BACKGROUND:
        case IDB_VELKA_BACKGROUND_ALT:
        case IDB_SOURCE_BACK:
        case IDB_SOURCE_BACK_ALT:
        case IDB_MENU_BACK:
        case IDB_MENU_BACK_ALT:
            return { 0, 0 };
        default:
            return { p.id, p.frame };
        }
    }

    // Every pixel of `rect` comes from bitmap `id` at `source` (for a keyed
    // copy: where the art is not the key); pixels the bitmap lacks are
    // skipped when `partial`.
    ::testing::AssertionResult Shows(const RECT& rect, int id, POINT source = {}, bool keyed = false,
        bool onBar = false, const RECT* within = nullptr)
    {
        const auto surface = platform::gfx::SurfaceOfDC((onBar ? bar : full).GetDC()->GetSafeHdc());
        const auto* sheet = ProgramSheet(kVelkaProgram, id);
        if (!sheet)
            return ::testing::AssertionFailure() << "no bitmap " << id;
        for (LONG y = rect.top; y < rect.bottom; ++y)
            for (LONG x = rect.left; x < rect.right; ++x) {
                if (within && (x < within->left || x >= within->right || y < within->top || y >= within->bottom))
                    continue;
                const LONG sx = source.x + x - rect.left;
                const LONG sy = source.y + y - rect.top;
                if (sx >= sheet->width || sy >= sheet->height)
                    continue;
                const auto want = SignatureAt(kVelkaProgram, id, sx, sy);
                if (keyed && want == velka::art::kKey)
                    continue;
                if (surface->At(x, y) != want)
                    return ::testing::AssertionFailure()
                        << "pixel (" << x << ", " << y << ") is " << std::hex << surface->At(x, y) << ", bitmap "
                        << std::dec << id << " at (" << sx << ", " << sy << ") has " << std::hex << want;
            }
        return ::testing::AssertionSuccess();
    }
    // Frame `frame` of a stack as high as `rect`.
    ::testing::AssertionResult ShowsFrame(const RECT& rect, int id, int frame, bool onBar = false)
    {
        return Shows(rect, id, POINT { 0, frame * HeightOf(rect) }, false, onBar);
    }
    // The full-screen background under `rect`, or the bar's.
    ::testing::AssertionResult ShowsBackground(const RECT& rect, bool onBar = false)
    {
        return Shows(rect, onBar ? IDB_VELKA_AHU_BAR_BACKGROUND : IDB_VELKA_BACKGROUND, POINT { rect.left, rect.top },
            false, onBar);
    }
    // The audio area's picture `id` under `rect`.
    ::testing::AssertionResult ShowsAudioBack(const RECT& rect, int id = IDB_MENU_BACK)
    {
        return Shows(rect, id, POINT { rect.left - g_rcAudioScreen.left, rect.top - g_rcAudioScreen.top });
    }

    static std::vector<std::u16string> Texts(const std::vector<platform::gfx::TextCall>& calls)
    {
        std::vector<std::u16string> out;
        for (const auto& call : calls)
            out.push_back(call.text);
        return out;
    }
    // The one call that wrote `text`, or a failure.
    static const platform::gfx::TextCall* Find(
        const std::vector<platform::gfx::TextCall>& calls, std::u16string_view text)
    {
        const platform::gfx::TextCall* found = nullptr;
        for (const auto& call : calls)
            if (call.text == text) {
                if (found)
                    return nullptr;
                found = &call;
            }
        return found;
    }

    // The one call clipped to `clip`, or null.
    static const platform::gfx::TextCall* InClip(const std::vector<platform::gfx::TextCall>& calls, const RECT& clip)
    {
        const platform::gfx::TextCall* found = nullptr;
        for (const auto& call : calls)
            if (call.clip == clip) {
                if (found)
                    return nullptr;
                found = &call;
            }
        return found;
    }
};

// A text as a painter writes it: the reference point, clip, alignment, font
// (height, width, weight, character set 0, default quality) and colour.
struct TextWant {
    POINT point;
    RECT clip;
    UINT align;
    int height;
    int width;
    int weight;
    COLORREF colour { kWhite };
};

inline ::testing::AssertionResult IsText(const platform::gfx::TextCall* call, const TextWant& want)
{
    if (!call)
        return ::testing::AssertionFailure() << "no such text (or more than one)";
    const auto& font = call->fontAsked;
    const std::string text = platform::Utf16ToUtf8(call->text);
    if (call->point.x != want.point.x || call->point.y != want.point.y)
        return ::testing::AssertionFailure() << text << " at (" << call->point.x << ", " << call->point.y << ")";
    if (!call->hasClip || !(call->options & ETO_CLIPPED) || !(call->clip == want.clip))
        return ::testing::AssertionFailure() << text << ": clip (" << call->clip.left << ", " << call->clip.top << ", "
                                             << call->clip.right << ", " << call->clip.bottom << ")";
    if ((call->align & (TA_CENTER | TA_RIGHT)) != want.align)
        return ::testing::AssertionFailure() << text << ": alignment " << call->align;
    if (font.lfHeight != want.height || font.lfWidth != want.width || font.lfWeight != want.weight)
        return ::testing::AssertionFailure()
            << text << ": font " << font.lfHeight << "x" << font.lfWidth << "/" << font.lfWeight;
    if (font.lfCharSet != 0 || font.lfQuality != 0)
        return ::testing::AssertionFailure() << text << ": character set or quality";
    if (call->textColour != want.colour)
        return ::testing::AssertionFailure() << text << ": colour " << std::hex << call->textColour;
    if (call->bkMode != TRANSPARENT)
        return ::testing::AssertionFailure() << text << ": background mode " << call->bkMode;
    return ::testing::AssertionSuccess();
}

}
