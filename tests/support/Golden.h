// Whole pictures compared with checked-in PNGs: exactly, or with a tolerance
// for the drawn artwork (its anti-aliased text may move a little between font
// versions). VELKA_UPDATE_GOLDEN=1 rewrites them instead (look at the new
// files before committing them).
#pragma once

#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velka::test {

// How far a picture may stray from its golden one: pixels whose channels
// differ by more than `channel` count, and at most `share` of them may.
struct GoldenTolerance {
    int channel { 0 };
    double share { 0 };
};

// `picture` must equal <directory>/<name> within `tolerance` (pixel for pixel
// by default).
inline void ExpectGolden(const platform::gfx::Surface& picture, const std::string& directory, const std::string& name,
    GoldenTolerance tolerance = {})
{
    const std::string path = directory + "/" + name;
    if (const char* update = std::getenv("VELKA_UPDATE_GOLDEN"); update && *update == '1') {
        ASSERT_TRUE(platform::gfx::WritePng(path, picture));
        return;
    }
    platform::gfx::Surface golden;
    ASSERT_TRUE(platform::gfx::ReadPng(path, golden)) << path;
    ASSERT_EQ(golden.width, picture.width);
    ASSERT_EQ(golden.height, picture.height);
    auto far = [&](platform::gfx::Pixel a, platform::gfx::Pixel b) {
        for (int shift : { 0, 8, 16 }) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > tolerance.channel || -d > tolerance.channel)
                return true;
        }
        return false;
    };
    int differ = 0;
    for (int y = 0; y < golden.height; ++y)
        for (int x = 0; x < golden.width; ++x)
            differ += far(golden.At(x, y), picture.At(x, y));
    const double allowed = tolerance.share * golden.width * golden.height;
    EXPECT_LE(differ, allowed) << name << ": " << differ << " pixels differ from the golden picture";
}

// The picture painted into `buffer`.
inline void ExpectGolden(
    CDrawingMemoryBuffer& buffer, const std::string& directory, const std::string& name, GoldenTolerance tolerance = {})
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    ASSERT_TRUE(surface);
    ExpectGolden(*surface, directory, name, tolerance);
}

// The tolerance of the drawn artwork's pictures.
inline constexpr GoldenTolerance kDrawnTolerance { 48, 0.02 };

}
