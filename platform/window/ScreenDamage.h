// Screen areas that changed since a presenter last brought its screen up to
// date: a fixed array of rectangles, each new one joined with one it touches
// when the join costs no more than the two apart; too many or too large
// become the whole screen. Rectangles are half-open, in screen coordinates.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstddef>
#include <span>

namespace platform::window::detail {

struct Window;

class DamageList {
public:
    static constexpr std::size_t kMaxAreas = 16;

    void Add(RECT rect);
    void AddWhole();
    void Clear();
    bool Empty() const { return m_count == 0; }
    bool Whole() const { return m_whole; }
    std::span<const RECT> Areas() const { return { m_areas.data(), m_count }; }

private:
    std::array<RECT, kMaxAreas> m_areas {};
    std::size_t m_count { 0 };
    long m_total { 0 }; // pixels, overlaps counted twice
    bool m_whole { false };
};

// Every live presenter's list gets what changed; without one nothing is kept.
void RegisterDamageList(DamageList* list);
void UnregisterDamageList(DamageList* list);
void AddScreenDamage(const RECT& screen);
// The same for one registered list only.
void AddDamageTo(DamageList& list, const RECT& screen);
// Copies a registered list into `out` and clears it, in one step.
void TakeScreenDamage(DamageList& list, DamageList& out);
// The area a top-level window covers on the screen when it is shown.
void AddWindowDamageLocked(const Window& window);

}
