/*
 * Allocates the pixels in one block with pitch equal to width, or leaves the surface empty for a
 * bad size.
 */
#include "platform/graphics/Surface.h"

namespace platform::gfx {

Surface::Surface(int width, int height, Pixel fill)
{
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return;
    this->width = width;
    this->height = height;
    pitch = width;
    pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

}
