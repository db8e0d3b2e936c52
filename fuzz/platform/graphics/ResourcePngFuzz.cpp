// Bitmap resources are files anyone can replace: a PNG either decodes whole
// or not at all.
#include "platform/graphics/Resource.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::gfx::Surface surface;
    if (platform::gfx::ReadPngMemory(data, size, surface)) {
        if (surface.Empty() || surface.pixels.size() != static_cast<std::size_t>(surface.pitch) * surface.height)
            std::abort();
        for (platform::gfx::Pixel p : surface.pixels)
            if (p > 0xFFFFFF)
                std::abort();
    } else if (!surface.Empty()) {
        std::abort(); // half a bitmap
    }
    return 0;
}
