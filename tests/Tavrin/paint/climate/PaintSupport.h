// Shared by the climate and audio-bar painter tests: a drawing object with
// fresh records, and read-back of placements against the signature artwork.
#pragma once

#include "platform/graphics/TextSink.h"
#include "tests/Tavrin/DrawMainFixture.h"

#include <string>
#include <vector>

namespace velka::test {

// One copy the painters must have made: bitmap `id` from `source` into
// `rect`; a keyed copy leaves the sheet's key ring out.
struct Placement {
    RECT rect;
    int id;
    POINT source;
    bool keyed;
};

inline ::testing::AssertionResult Shows(CDrawingMemoryBuffer& buffer, const Placement& p)
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    for (int y = p.rect.top; y < p.rect.bottom; ++y)
        for (int x = p.rect.left; x < p.rect.right; ++x) {
            const auto want = SignatureAt(p.id, p.source.x + x - p.rect.left, p.source.y + y - p.rect.top);
            if (p.keyed && want == velka::art::kKey)
                continue;
            if (surface->At(x, y) != want)
                return ::testing::AssertionFailure()
                    << "bitmap " << p.id << " from (" << p.source.x << ", " << p.source.y << "): pixel (" << x << ", "
                    << y << ") is " << std::hex << surface->At(x, y) << ", want " << want;
        }
    return ::testing::AssertionSuccess();
}

// No pixel of `rect` comes from bitmap `id`.
inline ::testing::AssertionResult Lacks(CDrawingMemoryBuffer& buffer, const RECT& rect, int id)
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) {
            const auto pixel = surface->At(x, y);
            if (pixel != velka::art::kKey && velka::art::Decode(pixel).id == id)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") comes from bitmap " << id
                                                     << " cell " << velka::art::Decode(pixel).cell;
        }
    return ::testing::AssertionSuccess();
}

// Glyph d of a digit sheet whose first cell is `first` (10: sign or point).
inline POINT GlyphAt(const RECT& first, int glyph) { return POINT { glyph * WidthOf(first), 0 }; }
inline POINT FrameAt(const RECT& rect, int frame) { return POINT { 0, frame * HeightOf(rect) }; }

class PaintFixture : public DrawMainFixture {
protected:
    void SetUp() override
    {
        DrawMainFixture::SetUp();
        ResetRecords();
    }

public:
    static void ResetRecords() { ResetStoredRecords(); }
};

}
