// VelkaGUI's drawing object on its own record copies, painted through its
// Paint entry into a 799x622 target (the full screen's client area with its
// 71 rows of margin) or a 799x142 one (the climate bar), as the dialog's
// WM_PAINT does. Shared by the screen tests, the paint benchmarks and the
// paint fuzz target.
#pragma once

#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "platform/afx/CWnd.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resource.h"

#include <string>
#include <vector>

namespace velka::test {

inline constexpr int kVelkaFullCx = 799;
inline constexpr int kVelkaFullCy = 551 + 71;
inline constexpr int kVelkaBarCy = 71 + 71;

class VelkaPaintScene {
public:
    class Window : public CWnd {
    public:
        Window() { CreateEx(0, nullptr, u"VelkaGUI", WS_POPUP, 0, -71, 799, 551, nullptr, 0); }
        ~Window() override { DestroyWindow(); }
    };

    // The bitmaps from `resources`, the two targets and Init.
    bool Create(const std::string& resources)
    {
        platform::gfx::SetResourceDirectory(resources);
        CDC* windowDC = window.GetDC();
        if (!windowDC)
            return false;
        const bool made = full.Create(windowDC, kVelkaFullCx, kVelkaFullCy, RGB(0, 0, 0))
            && bar.Create(windowDC, kVelkaFullCx, kVelkaBarCy, RGB(0, 0, 0));
        window.ReleaseDC(windowDC);
        return made && draw.Init(&window, &audio, &ahu, &status);
    }

    // One WM_PAINT of the full screen, whole or limited to `region` (the
    // target clipped to it as a window's paint DC is).
    BOOL PaintFull(const std::vector<RECT>& region = {})
    {
        draw.SetDisplayMode(CZovazodUdozOzar::kModeFull);
        draw.SetTarget(full.GetDC(), kVelkaFullCx, kVelkaFullCy);
        if (region.empty())
            return draw.Paint();
        const HDC target = full.GetDC()->GetSafeHdc();
        platform::gfx::SelectClipRects(target, region);
        const BOOL painted = draw.Paint(region);
        platform::gfx::ResetClip(target);
        return painted;
    }
    BOOL PaintBar()
    {
        draw.SetDisplayMode(CZovazodUdozOzar::kModeAHUBar);
        draw.SetTarget(bar.GetDC(), kVelkaFullCx, kVelkaBarCy);
        return draw.Paint();
    }
    // The audio screen and mode as the dialog's listener leaves them.
    void Screen(int audioScreen, int mode)
    {
        audio.AudioMode = mode;
        if (audioScreen == CZovazodUdozOzar::kAudioScreenSource)
            draw.SelectSourceScreen();
        else if (audioScreen == CZovazodUdozOzar::kAudioScreenMenu)
            draw.SelectMenuScreen();
        else
            draw.SelectOffScreen();
    }

    Window window;
    CDrawingMemoryBuffer full;
    CDrawingMemoryBuffer bar;
    VuvazidAudioInfo audio;
    VuvazidAHUInfo ahu;
    VuvazidModuleStatusInfo status;
    CZovazodUdozOzar draw;
};

}
