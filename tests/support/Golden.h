// Whole pictures compared exactly with checked-in PNGs. VELKA_UPDATE_GOLDEN=1
// rewrites them instead (look at the new files before committing them).
#pragma once

#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "platform/graphics/Gdi.h"
#include "platform/graphics/Resource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace velka::test {

// `picture` must equal <directory>/<name> pixel for pixel.
inline void ExpectGolden(const platform::gfx::Surface& picture, const std::string& directory, const std::string& name)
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
    int differ = 0;
    for (int y = 0; y < golden.height; ++y)
        for (int x = 0; x < golden.width; ++x)
            differ += golden.At(x, y) != picture.At(x, y);
    EXPECT_EQ(differ, 0) << name << ": pixels differ from the golden picture";
}

// The picture painted into `buffer`.
inline void ExpectGolden(CDrawingMemoryBuffer& buffer, const std::string& directory, const std::string& name)
{
    auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
    ASSERT_TRUE(surface);
    ExpectGolden(*surface, directory, name);
}

}
