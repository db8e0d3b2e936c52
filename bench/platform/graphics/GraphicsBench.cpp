// One full-screen paint against the cost of touching its frame once.
//
//   BM_MemcpyFrame        copies one 800x528 frame (1.69 MB): the floor
//   BM_ComposeFullScreen  background, 30 sprites (half keyed), 20 texts of
//                         height 18-20 from cached glyphs, then the visible
//                         800x480 part to a window surface
#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "CECommonFiles/UI/DrawHelper.h"
#include "tools/velka-art/Sheet.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Both benchmarks work on frames of the same size, so a full paint can be read as a multiple of a
// plain copy. The composing one creates its bitmaps, strings and window surface once, then repeats
// a single paint lambda that draws into an off-screen buffer and blits the visible part out. After
// its timed loop it times the copy as well and reports the two against each other.
constexpr int kWidth = 800;
constexpr int kFullHeight = 528;
constexpr int kScreenHeight = 480;
constexpr int kScreenTop = 48; // the full screen's window sits at y -48
constexpr int kSprites = 30;
constexpr int kTexts = 20;

using Clock = std::chrono::steady_clock;

// The target must already hold from.size() pixels, as memcpy checks no bounds. ClobberMemory makes
// the compiler assume the written pixels are read, so it cannot drop the copy.
void CopyFrame(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from)
{
    std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
    benchmark::ClobberMemory();
}

void BM_MemcpyFrame(benchmark::State& state)
{
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kFullHeight, 0x123456);
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state)
        CopyFrame(to, from);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * from.size() * sizeof(std::uint32_t)));
}
BENCHMARK(BM_MemcpyFrame);

// A bitmap holding the signature artwork of one table row.
void Paint(CBitmap& bitmap, CDC* dc, const char* row)
{
    auto sheet = velka::art::ParseRow(row);
    // The bitmap takes its size from the parsed row and must exist before its surface can be
    // replaced by the rendered artwork.
    bitmap.CreateCompatibleBitmap(dc, sheet->width, sheet->height);
    *platform::gfx::SurfaceOfBitmap(bitmap) = velka::art::Render(*sheet);
}

void BM_ComposeFullScreen(benchmark::State& state)
{
    CDC screen;
    screen.CreateCompatibleDC(nullptr);
    CDrawingMemoryBuffer work;
    work.Create(&screen, kWidth, kFullHeight, 0);
    CBitmap background, timer, digits, icons;
    Paint(background, &screen, "284\t800x528\t16\t-");
    Paint(timer, &screen, "437\t95x204\t16\t4 x 51 rows");
    Paint(digits, &screen, "344\t197x26\t24\t10 x 19 columns + 7");
    Paint(icons, &screen, "358\t832x26\t24\t32 x 26 columns");
    auto window = std::make_shared<platform::gfx::Surface>(kWidth, kScreenHeight);
    // With the origin at y -48, window row 48 lands on surface row 0 and row 527 on row 479, the
    // last one.
    HDC windowDc
        = platform::gfx::CreateSurfaceDC(window, POINT { 0, -kScreenTop }, { RECT { 0, 0, kWidth, kScreenHeight } });
    std::vector<std::u16string> texts;
    for (int i = 0; i < kTexts; ++i)
        texts.push_back(u"FM 1 " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) + u" 라디오 Track");

    auto paint = [&] {
        CDC* dc = work.GetDC();
        DrawBitmapFrame(dc, &background, RECT { 0, 0, kWidth, kFullHeight });
        for (int i = 0; i < kSprites; ++i) {
            // A grid of ten columns and three rows: i = 17 gives x = 552, y = 200. The last column
            // starts at 704, so a 95 wide sprite ends at 799, just inside the frame.
            const int x = 20 + (i % 10) * 76, y = 60 + (i / 10) * 140;
            // Odd i leaves only 1 or 3 for i % 4, so the source row starts at 51 or 153, and 153 +
            // 51 is the sheet's full height of 204.
            if (i % 2)
                DrawSpriteFrame(dc, &timer, RECT { x, y, x + 95, y + 51 }, POINT { 0, (i % 4) * 51 });
            else
                DrawBitmapFrame(dc, &icons, RECT { x, y, x + 26, y + 26 }, POINT { (i % 32) * 26, 0 });
        }
        for (int i = 0; i < kTexts; ++i) {
            // Four columns and five rows of 180x22 boxes; the last, i = 19, spans 610 to 790 and
            // 410 to 432.
            const RECT rect { 40 + (i % 4) * 190, 90 + (i / 4) * 80, 220 + (i % 4) * 190, 112 + (i / 4) * 80 };
            DrawTextInRect(dc, texts[static_cast<std::size_t>(i)], rect, 18 + i % 3, 400,
                (i % 3) * 2 + (i % 3 == 2) * 2, 0xEDE9E5);
        }
        DrawSpriteFrame(dc, &digits, RECT { 43, 458, 62, 484 }, POINT { 2 * 19, 0 });
        ::BitBlt(windowDc, 0, kScreenTop, kWidth, kScreenHeight, dc->GetSafeHdc(), 0, kScreenTop, SRCCOPY);
    };
    paint(); // fills the glyph cache
    // A clock of its own spans the loop because the ratio below needs the seconds per paint as a
    // number.
    const auto start = Clock::now();
    for (auto _ : state) {
        paint();
        benchmark::ClobberMemory();
    }
    const double compose = std::chrono::duration<double>(Clock::now() - start).count() / state.iterations();
    // The paint lambda blits to this DC, so it can go only after the last paint.
    DeleteDC(windowDc);

    // The floor measured here too, so a filtered run still reports the ratio.
    constexpr int kCopies = 200;
    std::vector<std::uint32_t> from(static_cast<std::size_t>(kWidth) * kFullHeight, 0x123456), to(from.size());
    // One copy outside the timing, like the first paint above, so the timed copies start with both
    // buffers already touched.
    CopyFrame(to, from);
    const auto copyStart = Clock::now();
    for (int i = 0; i < kCopies; ++i)
        CopyFrame(to, from);
    const double copy = std::chrono::duration<double>(Clock::now() - copyStart).count() / kCopies;
    state.counters["memcpy_us"] = copy * 1e6;
    // A compose of 2 ms against a copy of 0.5 ms gives 4.
    state.counters["ratio"] = compose / copy;
}
BENCHMARK(BM_ComposeFullScreen)->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
