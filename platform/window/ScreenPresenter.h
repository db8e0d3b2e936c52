// The screen kept between presents. Each Present recomposes only the areas
// that changed since the last one (paints, and top-level windows shown,
// hidden, moved, resized, restacked or gone), joined into a few rectangles,
// and returns them so an output converts only those. The first Present
// composes the whole screen.
//
// One thread presents; the window system records the changes from any
// thread. Allocates nothing per present once warm.
#pragma once

#include "platform/Types.h"
#include "platform/graphics/Surface.h"
#include "platform/window/ScreenDamage.h"

#include <memory>
#include <span>
#include <vector>

namespace platform::display {

class ScreenPresenter {
public:
    ScreenPresenter();
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // Brings the kept screen up to date; the areas recomposed (screen
    // coordinates), valid until the next call. Empty when nothing changed.
    std::span<const RECT> Present();
    // The next Present also recomposes `rect` (an output lost its pixels).
    void Invalidate(const RECT& rect);
    void InvalidateAll();

    const gfx::Surface& Screen() const { return m_screen; }

private:
    struct Layer {
        std::shared_ptr<gfx::Surface> surface;
        RECT rect {};
    };

    gfx::Surface m_screen;
    window::detail::DamageList m_pending; // filled by the window system
    window::detail::DamageList m_taken; // this present's areas
    std::vector<Layer> m_layers; // kept for its capacity
};

}
