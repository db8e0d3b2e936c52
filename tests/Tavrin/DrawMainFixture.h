// A drawing object set up as the main dialog sets it up, on a plain window.
#pragma once

#include "tests/Tavrin/TavrinTestSupport.h"
#include "tests/support/PaintScene.h"
#include "tests/support/StoredRecords.h"

#include <gtest/gtest.h>

namespace velka::test {

class DrawMainFixture : public ::testing::Test, public PaintScene {
protected:
    void SetUp() override
    {
        UseTavrinResources();
        ResetStoredRecords();
        ASSERT_TRUE(CreateBuffers(owner));
    }

    BOOL InitDraw() { return PaintScene::InitDraw(owner); }

    static platform::gfx::Pixel PixelOf(CDrawingMemoryBuffer& buffer, int x, int y)
    {
        auto surface = platform::gfx::SurfaceOfDC(buffer.GetDC()->GetSafeHdc());
        return surface ? surface->At(x, y) : 0xFFFFFFFF;
    }

    InvalidationRecorder invalidations;
    OwnerWindow owner;
};

}
