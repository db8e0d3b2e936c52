// One changed field of the full screen (the FM frequency, as the radio
// handler invalidates it) painted by the dialog's WM_PAINT and presented to
// the headless back-end, against the whole screen's repaint and present.
#include "bench/Tavrin/paint/PaintScene.h"
#include "bench/support/FieldToWhole.h"
#include "platform/Text.h"
#include "platform/afx/CWndDC.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

using velka::bench::PaintScene;

// The dialog's full-screen window: its WM_PAINT paints the work buffer
// limited to the update region and copies it to the window.
class PresentWindow : public CWnd {
public:
    explicit PresentWindow(PaintScene& scene)
        : m_scene(scene)
    {
        CreateEx(0, nullptr, u"present", WS_POPUP, 0, -48, kFullWidth, kFullHeight, nullptr, 0);
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
    ~PresentWindow() override { DestroyWindow(); }

protected:
    void OnPaint() override
    {
        CPaintDC dc(this);
        m_scene.Paint(DISPLAY_FULL, dc.m_ps.region);
        dc.BitBlt(0, 0, kFullWidth, kFullHeight, m_scene.fullWork.GetDC(), 0, 0, SRCCOPY);
    }
    BOOL OnEraseBkgnd(CDC*) override { return FALSE; }

private:
    PaintScene& m_scene;
};

void BM_TavrinFieldToWhole(benchmark::State& state)
{
    static PaintScene scene(PaintScene::kFullScreen);
    if (scene.Skip(state))
        return;
    velka::bench::RadioScreen(scene);
    velka::bench::HeadlessDisplay display;
    PresentWindow window(scene);
    const std::vector<RECT> field { g_rcFrequency, g_rcPresetNumber, g_rcRadioText };
    velka::bench::MeasureFieldToWhole(
        state,
        [&] {
            for (const RECT& r : field)
                window.InvalidateRect(&r, FALSE);
            window.UpdateWindow();
        },
        [&] {
            window.InvalidateRect(nullptr, FALSE);
            window.UpdateWindow();
        });
}
BENCHMARK(BM_TavrinFieldToWhole)->Unit(benchmark::kMicrosecond);

}
