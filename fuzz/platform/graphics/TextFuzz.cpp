// Texts come from the car: any UTF-16 (unpaired surrogates, controls, code
// points no font has) at any point, alignment and clip.
//
//   byte 0        ExtTextOut options (ETO_CLIPPED, ETO_OPAQUE)
//   byte 1        text alignment
//   byte 2        font height (signed)
//   byte 3        weight / 4
//   bytes 4-19    clip rectangle: four little-endian int32
//   bytes 20-23   reference point: two little-endian int16
//   the rest      UTF-16 units, little-endian
#include "platform/graphics/Font.h"
#include "platform/graphics/Gdi.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t kHeader = 24;
constexpr unsigned kRunsPerFontCache = 4096;

std::int32_t Int32At(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24));
}

std::int16_t Int16At(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < kHeader)
        return 0;
    static auto surface = std::make_shared<platform::gfx::Surface>(96, 40);
    static HDC dc = platform::gfx::CreateSurfaceDC(surface, POINT { 3, -2 }, { RECT { 0, 0, 96, 40 } });
    // Exactly the text's units: a string's terminator would hide a read past them.
    const std::size_t count = (size - kHeader) / 2;
    const auto text = std::make_unique<char16_t[]>(count);
    for (std::size_t i = 0; i < count; ++i)
        text[i] = static_cast<char16_t>(data[kHeader + 2 * i] | (data[kHeader + 2 * i + 1] << 8));
    const RECT clip { Int32At(data + 4), Int32At(data + 8), Int32At(data + 12), Int32At(data + 16) };
    HFONT font = CreateFontW(static_cast<std::int8_t>(data[2]), 0, 0, 0, data[3] * 4, 0, 0, 0, DEFAULT_CHARSET, 0, 0,
        CLEARTYPE_QUALITY, 0x20, u"Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextAlign(dc, data[1]);
    SetBkMode(dc, (data[0] & 0x80) ? OPAQUE : TRANSPARENT);
    ExtTextOutW(dc, Int16At(data + 20), Int16At(data + 22), data[0] & (ETO_CLIPPED | ETO_OPAQUE), &clip, text.get(),
        static_cast<UINT>(count), nullptr);
    RECT box = clip;
    DrawTextW(dc, text.get(), static_cast<int>(count), &box, data[1]);
    SIZE extent {};
    GetTextExtentPoint32W(dc, text.get(), static_cast<int>(count), &extent);
    SelectObject(dc, old);
    DeleteObject(font);
    // Every size and code point asked for stays in the font engine's caches,
    // which any height and any text fill without end: they start again
    // every so many runs (what is drawn does not depend on them).
    static unsigned runs = 0;
    if (++runs % kRunsPerFontCache == 0)
        platform::gfx::test::ForgetFonts();
    return 0;
}
