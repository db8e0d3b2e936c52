// Fonts for the GDI text calls: fontconfig picks the files, FreeType draws
// grey-antialiased glyphs, and both are cached.
//
//   cell top  ---------------------------  y of TA_TOP
//             ascent (the primary face's)
//   baseline  ---------------------------  every face's glyphs sit here
//             descent
//   cell end  ---------------------------  cell top + height
//
// A positive LOGFONT height is the cell (the face's win ascent + descent), a
// negative one the em size. Missing code points come from the first face of
// the fallback chain that has them (Hangul from NanumGothic first); a code
// point no face has, and an unpaired surrogate, show a hollow box.
#pragma once

#include "platform/graphics/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx {

struct Glyph {
    int left { 0 }; // bitmap offset from the pen position
    int top { 0 }; // rows of the bitmap above the baseline
    int width { 0 };
    int height { 0 };
    int advance { 0 }; // whole pixels
    std::vector<std::uint8_t> bits; // width x height coverage, row by row
};

class FontInstance {
public:
    struct Placed {
        std::shared_ptr<const Glyph> glyph;
        int units { 1 }; // UTF-16 units of the text this glyph stands for
        int face { -1 }; // index into the chain, -1 for the missing-glyph box
    };

    virtual ~FontInstance() = default;
    virtual int Height() const = 0;
    virtual int Ascent() const = 0;
    virtual int AverageWidth() const = 0;
    // The family of the face the request resolved to ("" when none was found).
    virtual std::string Family() const = 0;
    virtual std::string FamilyOf(int face) const = 0;
    // Into `placed`, reusing its room.
    virtual void Layout(std::u16string_view text, std::vector<Placed>& placed) = 0;
    std::vector<Placed> Layout(std::u16string_view text);
    virtual int Width(std::u16string_view text) = 0;
};

// Cheap after the first call for the same face, height, width, weight and slant.
std::shared_ptr<FontInstance> FontFor(const LOGFONTW& font);

namespace test {
// With the cache off every glyph is rendered afresh (to compare the two).
void SetGlyphCacheEnabled(bool enabled);
// Forgets every font instance and rendered glyph, as at start (the font files
// stay open): a caller that asks for ever new sizes and code points keeps its
// memory bounded. Texts draw the same before and after.
void ForgetFonts();
}

}
