// Setup lists and pages on a copy of the background: where the page bitmap,
// the panels and the sprites landed, and which texts and lines were drawn.
#pragma once

#include "CECommonFiles/UI/DrawHelper.h"
#include "platform/graphics/TextSink.h"
#include "tests/Tavrin/paint/lists/PaintListsFixture.h"

#include <string>
#include <vector>

namespace velka::test {

inline constexpr COLORREF kLineText = RGB(229, 233, 237);
inline constexpr COLORREF kYellowText = RGB(252, 255, 0);
inline constexpr COLORREF kPinkText = RGB(253, 230, 235);

class SetupPagesFixture : public PaintListsFixture {
protected:
    // A part of a 536x190 page bitmap, where the page lies at (132, 170).
    ::testing::AssertionResult ShowsPage(const RECT& rect, int id)
    {
        return Shows(rect, id, POINT { rect.left - 132, rect.top - 170 });
    }
    // A part of a 536x224 panel at (132, 136).
    ::testing::AssertionResult ShowsPanel(const RECT& rect, int id)
    {
        return Shows(rect, id, POINT { rect.left - 132, rect.top - 136 });
    }
    // Nothing but the background where the setup screens draw.
    ::testing::AssertionResult NothingDrawn(const std::vector<platform::gfx::TextCall>& calls)
    {
        if (!calls.empty())
            return ::testing::AssertionFailure()
                << calls.size() << " texts, the first " << platform::Utf16ToUtf8(calls.front().text);
        return ShowsBackground(g_rcCentre);
    }
    static RECT At(LONG x, LONG y, LONG cx, LONG cy) { return MakeRect(x, y, cx, cy); }
    // The scroll thumb 3x25 at x 626, `offset` below the track's top.
    static RECT Thumb(LONG offset) { return MakeRect(626, 182 + offset, 3, 25); }
};

}
