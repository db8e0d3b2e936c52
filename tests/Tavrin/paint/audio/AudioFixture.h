// The drawing object with fresh records and a fixed clock, for the
// full-screen audio painters: placements read back from the signature
// artwork, texts from the recording sink, whole paints through Paint.
#pragma once

#include "tests/Tavrin/paint/lists/PaintListsFixture.h"
#include "tools/velka-art/Sheet.h"

#include <string>

// Reaches what a setup page would set and how the dispatcher chooses it.
struct DrawMainTestAccess {
    using SetupPage = CDrawMain::SetupPage;
    static void SetButtonBarLook(CDrawMain& draw, int look) { draw.m_nButtonBarVariant = look; }
    static SetupPage ChooseSetupPage(int category, int item, int subItem, int page)
    {
        return CDrawMain::ChooseSetupPage(category, item, subItem, page);
    }
};

namespace velka::test {

// 13:07:00 on Wednesday 11 September 2013, local time.
inline CTime FixedClock() { return CTime(2013, 9, 11, 13, 7, 0); }

inline LONG Width(const RECT& rect) { return rect.right - rect.left; }

class AudioFixture : public PaintListsFixture {
protected:
    void SetUp() override
    {
        ResetRecords();
        PaintListsFixture::SetUp();
        draw.OnClockTick(FixedClock());
    }

public:
    static void ResetRecords() { ResetStoredRecords(); }

protected:
    // One WM_PAINT of the full screen.
    void PaintFull() { ASSERT_TRUE(PaintType(DISPLAY_FULL)); }

    void SetScreen(int screen)
    {
        switch (screen) {
        case SCREEN_OFF:
            draw.ShowClockScreen();
            break;
        case SCREEN_SOURCE:
            draw.ShowSourceScreen();
            break;
        case SCREEN_SETUP:
            draw.ShowSetupScreen();
            break;
        default:
            draw.ShowAudioBarPhone();
            break;
        }
    }

    // The bitmap a pixel of the work buffer came from; -1 for the key or
    // a pixel no bitmap gave (text).
    int IdAt(LONG x, LONG y)
    {
        const auto pixel = platform::gfx::SurfaceOfDC(dc()->GetSafeHdc())->At(x, y);
        const auto decoded = velka::art::Decode(pixel);
        return decoded.key ? -1 : decoded.id;
    }

    static void SetPlayTime(AudioPlayInfo& record, const std::u16string& text)
    {
        platform::CopyText(&record.PlayTime, text);
    }
};

}
