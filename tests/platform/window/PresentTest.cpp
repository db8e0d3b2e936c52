// The kept screen of the outputs: only what changed is composed again, and
// the result is always what a whole compose gives.
#include "platform/window/Display.h"
#include "platform/window/ScreenDamage.h"
#include "platform/window/ScreenPresenter.h"
#include "tests/platform/window/WindowTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace velka::test;
using platform::window::detail::DamageList;

namespace {

namespace display = platform::display;

// RECT is a plain struct with no operator== of its own, so the edges are compared one by one.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Each case feeds its rectangles to a fresh DamageList in the order given, since a later one can
// swallow or bridge earlier ones. The "large" case is 800 by 241, or 192,800 of the screen's
// 384,000 pixels, just over half, and is expected to become the whole screen.
TEST(DamageList, JoinsClipsAndFallsBackToTheWholeScreen)
{
    const RECT screen { 0, 0, display::kWidth, display::kHeight };
    const struct {
        const char* name;
        std::vector<RECT> added;
        std::vector<RECT> areas; // in any order
        // True when the list is expected to give up on separate areas; the one area left is then
        // the full screen.
        bool whole;
    } cases[] = {
        { "one", { { 10, 10, 20, 20 } }, { { 10, 10, 20, 20 } }, false },
        { "inside another", { { 0, 0, 100, 100 }, { 10, 10, 20, 20 } }, { { 0, 0, 100, 100 } }, false },
        { "covering another", { { 10, 10, 20, 20 }, { 0, 0, 100, 100 } }, { { 0, 0, 100, 100 } }, false },
        { "side by side", { { 0, 0, 10, 10 }, { 10, 0, 20, 10 } }, { { 0, 0, 20, 10 } }, false },
        { "far apart", { { 0, 0, 10, 10 }, { 500, 400, 510, 410 } }, { { 0, 0, 10, 10 }, { 500, 400, 510, 410 } },
            false },
        { "a join that makes another join", { { 0, 0, 10, 10 }, { 20, 0, 30, 10 }, { 10, 0, 20, 10 } },
            { { 0, 0, 30, 10 } }, false },
        { "off the screen", { { -50, -50, -1, -1 }, { 790, 470, 900, 900 } }, { { 790, 470, 800, 480 } }, false },
        { "empty", { { 10, 10, 10, 20 } }, {}, false },
        { "large", { { 0, 0, 800, 241 } }, { screen }, true },
        { "large together", { { 0, 0, 400, 250 }, { 400, 240, 800, 480 } }, { screen }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DamageList list;
        for (const RECT& r : c.added)
            list.Add(r);
        EXPECT_EQ(list.Whole(), c.whole);
        // Asserted before the search below: with equal counts and distinct expected areas, finding
        // each expected one also proves there is no extra one.
        ASSERT_EQ(list.Areas().size(), c.areas.size());
        for (const RECT& want : c.areas) {
            bool found = false;
            for (const RECT& have : list.Areas())
                found = found || Same(have, want);
            EXPECT_TRUE(found) << want.left << "," << want.top << "," << want.right << "," << want.bottom;
        }
    }
    DamageList many;
    // One more square than the list holds. They are 5 by 5, 40 apart and alternate between y 0 and
    // y 100 (0,0 then 40,100 then 80,0), so none touch and joining cannot lower the count. The
    // last starts at x = 40 * kMaxAreas, which is on the 800 wide screen only while kMaxAreas is
    // below 20.
    for (LONG i = 0; i < static_cast<LONG>(DamageList::kMaxAreas) + 1; ++i)
        many.Add(RECT { i * 40, (i % 2) * 100, i * 40 + 5, (i % 2) * 100 + 5 });
    EXPECT_TRUE(many.Whole());
    ASSERT_EQ(many.Areas().size(), 1u);
    EXPECT_TRUE(Same(many.Areas()[0], screen));
}

// The three windows a step may act on. A step that destroys one must null its handle, because the
// clean-up destroys whatever is left.
struct Windows {
    HWND low { nullptr };
    HWND high { nullptr };
    HWND top { nullptr };
};

void Recolour(HWND hwnd, COLORREF colour)
{
    // Storing the colour marks nothing for painting, so the invalidation has to follow.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
    InvalidateRect(hwnd, nullptr, FALSE);
}

// After each step the presenter's screen equals a whole compose.
TEST(ScreenPresenter, KeepsTheScreenAWholeComposeWouldGive)
{
    using Step = std::function<void(Windows&)>;
    // Steps of one case build on each other's result; each case starts again from new windows.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        { "paints",
            { [](Windows& w) { Recolour(w.low, RGB(1, 2, 3)); },
                [](Windows& w) {
                    const RECT part { 5, 5, 40, 30 };
                    // The colour is set for the whole window, but only 35 by 25 pixels of it are
                    // invalidated.
                    SetWindowLongPtrW(w.high, GWLP_USERDATA, RGB(200, 0, 0));
                    InvalidateRect(w.high, &part, FALSE);
                } } },
        { "a window DC", { [](Windows& w) {
             // Drawn straight to the window, with no invalidation and no WM_PAINT to announce the
             // change.
             HDC dc = GetDC(w.high);
             const RECT part { 10, 10, 60, 60 };
             HBRUSH brush = CreateSolidBrush(RGB(9, 9, 9));
             FillRect(dc, &part, brush);
             DeleteObject(brush);
             ReleaseDC(w.high, dc);
         } } },
        { "moves",
            { [](Windows& w) { SetWindowPos(w.low, nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER); },
                [](Windows& w) { MoveWindow(w.high, 20, 30, 200, 100, FALSE); },
                [](Windows& w) { MoveWindow(w.top, 700, 400, 200, 150, TRUE); } } },
        { "hides and shows",
            { [](Windows& w) { ShowWindow(w.high, SW_HIDE); }, [](Windows& w) { ShowWindow(w.top, SW_HIDE); },
                [](Windows& w) { ShowWindow(w.high, SW_SHOW); },
                [](Windows& w) {
                    // Shows the window again, hidden two steps earlier, by way of the flag instead
                    // of ShowWindow.
                    SetWindowPos(w.top, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
                },
                [](Windows& w) {
                    SetWindowPos(w.low, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
                } } },
        { "z order",
            { [](Windows& w) { BringWindowToTop(w.low); },
                [](Windows& w) { SetWindowPos(w.low, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); },
                [](Windows& w) { SetWindowPos(w.high, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); } } },
        { "resizes",
            { [](Windows& w) { SetWindowPos(w.high, nullptr, 0, 0, 50, 40, SWP_NOMOVE | SWP_NOZORDER); },
                [](Windows& w) {
                    // SWP_NOREDRAW suppresses the repainting, yet the new size must still show in
                    // the kept screen.
                    SetWindowPos(w.low, nullptr, 0, 0, 600, 400, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
                } } },
        { "destroys", { [](Windows& w) {
             DestroyWindow(w.high);
             w.high = nullptr;
         } } },
        { "everything at once", { [](Windows& w) {
             // Four kinds of change gathered before a single Present.
             ShowWindow(w.high, SW_HIDE);
             MoveWindow(w.top, 10, 10, 100, 100, TRUE);
             Recolour(w.low, RGB(4, 5, 6));
             BringWindowToTop(w.low);
         } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Windows w;
        // Spans the whole screen, its top 48 rows above the edge. The other two overlap each other
        // at 250,200 to 400,300, so order and visibility affect the pixels.
        w.low = MakePlainWindow(u"low", RECT { 0, -48, 800, 480 }, true, RGB(0, 0, 90));
        w.high = MakePlainWindow(u"high", RECT { 100, 100, 400, 300 }, true, RGB(0, 120, 0));
        w.top = MakePlainWindow(u"top", RECT { 250, 200, 500, 350 }, true, RGB(250, 250, 0), WS_EX_TOPMOST);
        // The first paints must be over before the presenter starts, or the second Present below
        // could still find changes.
        PumpUntilIdle();
        display::ScreenPresenter presenter;
        EXPECT_EQ(presenter.Present().size(), 1u); // the whole screen first
        EXPECT_TRUE(presenter.Present().empty()); // then nothing changed
        int step = 0;
        for (const auto& s : c.steps) {
            SCOPED_TRACE(step++);
            s(w);
            PumpUntilIdle();
            // The returned areas are not checked here; a missed area shows up as differing pixels.
            presenter.Present();
            const auto whole = display::ComposeScreen();
            EXPECT_TRUE(presenter.Screen().pixels == whole.pixels);
        }
        for (HWND h : { w.low, w.high, w.top }) {
            if (h)
                DestroyWindow(h);
        }
    }
}

// A small change is composed as a small area.
TEST(ScreenPresenter, ComposesOnlyWhatChanged)
{
    HWND hwnd = MakePlainWindow(u"full", RECT { 0, -48, 800, 480 }, true);
    PumpUntilIdle();
    display::ScreenPresenter presenter;
    // Uses up the first, whole-screen result, so the next call reports the field alone.
    presenter.Present();
    const RECT field { 252, 141, 542, 209 }; // client coordinates
    InvalidateRect(hwnd, &field, FALSE);
    PumpUntilIdle();
    const auto areas = presenter.Present();
    ASSERT_EQ(areas.size(), 1u);
    // The window's top is at -48, so client rows 141 to 209 are screen rows 93 to 161; the columns
    // stay, as its left is 0.
    EXPECT_TRUE(Same(areas[0], RECT { 252, 93, 542, 161 }));
    DestroyWindow(hwnd);
}

}
