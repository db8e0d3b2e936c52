// The drawing object on a copy of the background, with the stored records
// and text slots the painters read, and read-back helpers: which bitmap, at
// which source offset, lies in a rectangle, and what text went where.
#pragma once

#include "platform/Text.h"
#include "platform/graphics/TextSink.h"
#include "tests/Tavrin/DrawMainFixture.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace velka::test {

// A COLORREF has red in its lowest byte, so 0x0000CDE7 reads as red 0xE7 = 231, green 0xCD = 205
// and blue 0.
inline constexpr COLORREF kMenuText = 0x0000CDE7; // RGB(231, 205, 0)
inline constexpr COLORREF kBlack = RGB(0, 0, 0);

// Tests follow one order: fill the global records and slots, call Fresh, paint into dc(), then
// read the pixels back from the same buffer. A TextRecorder has to exist before the painter runs
// in order to collect its text calls.
class PaintListsFixture : public DrawMainFixture {
protected:
    void SetUp() override
    {
        DrawMainFixture::SetUp();
        // The record is global and would carry call states from one test into the next.
        g_AudioBTInfo = AudioBTInfo {};
        // A fatal failure in SetUp keeps the test body from running, so no test paints with an
        // object that failed to initialise.
        ASSERT_TRUE(InitDraw());
    }

    CDC* dc() { return fullWork.GetDC(); }

    // A fresh copy of the background in the work buffer.
    void Fresh() { draw.CopyBackground(); }

    // Every pixel of `rect` comes from bitmap `id` at `source`; for a keyed
    // copy, every pixel where the sheet does not hold the key colour.
    ::testing::AssertionResult Shows(const RECT& rect, int id, POINT source = {}, bool keyed = false)
    {
        // Right and bottom are exclusive, as usual for a RECT, so an empty rectangle passes
        // without a single comparison.
        auto surface = platform::gfx::SurfaceOfDC(dc()->GetSafeHdc());
        for (int y = rect.top; y < rect.bottom; ++y)
            for (int x = rect.left; x < rect.right; ++x) {
                // A screen point keeps its distance from the corner of the rectangle: with left
                // 177 and source x 45, screen x 180 is compared with sheet x 48.
                const auto want = SignatureAt(id, source.x + x - rect.left, source.y + y - rect.top);
                // The test looks at the sheet, not at the screen, so whatever lies under a
                // key-coloured pixel is left unchecked.
                if (keyed && want == velka::art::kKey)
                    continue;
                if (surface->At(x, y) != want)
                    return ::testing::AssertionFailure()
                        << "pixel (" << x << ", " << y << ") is " << std::hex << surface->At(x, y) << ", bitmap "
                        << std::dec << id << " at source (" << source.x << ", " << source.y << ") has " << std::hex
                        << want;
            }
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult ShowsSprite(const RECT& rect, int id, POINT source = {})
    {
        return Shows(rect, id, source, true);
    }
    ::testing::AssertionResult ShowsBackground(const RECT& rect)
    {
        // The background starts at the screen's origin, so source and screen coordinates are the
        // same.
        return Shows(rect, IDB_BACKGROUND, POINT { rect.left, rect.top });
    }

    // The count is stored as given and needn't match the number of texts, which lets tests try
    // counts that are too small, too large or negative. The slot is cleared first, so unset texts
    // and attributes are empty or zero.
    static void SetSlot422(
        int index, int count, std::initializer_list<std::u16string> texts, std::initializer_list<int> integers = {})
    {
        CK7422StringData& slot = g_K7422StringHistory[static_cast<std::size_t>(index)];
        slot = CK7422StringData {};
        slot.m_nCount = count;
        slot.m_nScreenCode = index;
        int i = 0;
        for (const auto& text : texts)
            platform::CopyText(&slot.m_szTexts[i++], text);
        // Attribute 6 comes second, so { 1, 0, 7, 1, 2 } sets attribute 3 to 7. The array has five
        // entries, and a longer list would index past its end.
        int* const fields[] = { &slot.m_nAttribute2, &slot.m_nAttribute6, &slot.m_nAttribute3, &slot.m_nAttribute4,
            &slot.m_nAttribute5 };
        i = 0;
        for (int value : integers)
            *fields[i++] = value;
    }
    // As SetSlot422, but for the CAN slots: the index is also stored as the kind, and there are no
    // integers to fill.
    static void SetSlotCAN(int index, int count, std::initializer_list<std::u16string> texts)
    {
        CK7CANStringData& slot = g_K7CANStringHistory[static_cast<std::size_t>(index)];
        slot = CK7CANStringData {};
        slot.m_nCount = count;
        slot.m_nKind = index;
        int i = 0;
        for (const auto& text : texts)
            platform::CopyText(&slot.m_szTexts[i++], text);
    }

    static std::vector<std::u16string> Texts(const std::vector<platform::gfx::TextCall>& calls)
    {
        std::vector<std::u16string> out;
        for (const auto& call : calls)
            out.push_back(call.text);
        return out;
    }

    static RECT Moved(const RECT& rect, LONG dx, LONG dy)
    {
        return RECT { rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy };
    }
};

// A text call as the painters make it: font height, reference point, clip
// rectangle, alignment and colour.
inline ::testing::AssertionResult IsText(const platform::gfx::TextCall& call, const std::u16string& text, int height,
    POINT point, const RECT& clip, UINT align, COLORREF colour)
{
    if (call.text != text)
        return ::testing::AssertionFailure()
            << "text " << platform::Utf16ToUtf8(call.text) << " is not " << platform::Utf16ToUtf8(text);
    // Weight 400 is the normal one and is the same for all callers, so they pass just the height.
    if (call.fontAsked.lfHeight != height || call.fontAsked.lfWeight != 400)
        return ::testing::AssertionFailure() << "font " << call.fontAsked.lfHeight << "/" << call.fontAsked.lfWeight;
    if (call.point.x != point.x || call.point.y != point.y)
        return ::testing::AssertionFailure() << "at (" << call.point.x << ", " << call.point.y << ")";
    // A rectangle alone doesn't clip; the call must also carry ETO_CLIPPED for it to take effect.
    if (!call.hasClip || !(call.options & ETO_CLIPPED) || !(call.clip == clip))
        return ::testing::AssertionFailure() << "clip differs";
    // TA_LEFT is 0 and can't be tested as a bit. Masking with the horizontal flags and comparing
    // the result works for left as well, and ignores vertical alignment flags.
    if ((call.align & (TA_CENTER | TA_RIGHT | TA_LEFT)) != align)
        return ::testing::AssertionFailure() << "alignment " << call.align;
    if (call.textColour != colour)
        return ::testing::AssertionFailure() << "colour " << std::hex << call.textColour;
    if (call.bkMode != TRANSPARENT)
        return ::testing::AssertionFailure() << "background mode " << call.bkMode;
    return ::testing::AssertionSuccess();
}

}
