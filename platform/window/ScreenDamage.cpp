// The changed screen areas that presenters collect between presents.
#include "platform/window/ScreenDamage.h"

#include "platform/window/Display.h"
#include "platform/window/WindowState.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform::window::detail {

namespace {

constexpr RECT kScreen { 0, 0, display::kWidth, display::kHeight };
// Past this share of the screen one copy of all of it costs less.
constexpr long kWholeShareNumerator = 1;
constexpr long kWholeShareDenominator = 2;

long AreaOf(const RECT& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }

RECT Join(const RECT& a, const RECT& b)
{
    return RECT { std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom) };
}

struct Lists {
    // A leaf lock: taken under the window state's lock, never the other way.
    std::mutex mutex;
    std::vector<DamageList*> lists;
};

// Never destroyed, as the window state: a show that the bus thread serves at
// exit adds damage.
Lists& TheLists()
{
    static auto* lists = new Lists;
    return *lists;
}

}

void DamageList::Add(RECT rect)
{
    rect = Intersect(rect, kScreen);
    if (IsEmpty(rect) || m_whole)
        return;
    // Joining may make a rectangle that now touches another: join until none does.
    for (bool joined = true; joined;) {
        joined = false;
        for (std::size_t i = 0; i < m_count; ++i) {
            const RECT& area = m_areas[i];
            if (Contains(area, rect))
                return;
            const RECT both = Join(area, rect);
            if (AreaOf(both) <= AreaOf(area) + AreaOf(rect)) {
                m_total -= AreaOf(area);
                m_areas[i] = m_areas[--m_count];
                rect = both;
                joined = true;
                break;
            }
        }
    }
    m_total += AreaOf(rect);
    if (m_count == kMaxAreas || m_total * kWholeShareDenominator > AreaOf(kScreen) * kWholeShareNumerator) {
        AddWhole();
        return;
    }
    m_areas[m_count++] = rect;
}

void DamageList::AddWhole()
{
    m_areas[0] = kScreen;
    m_count = 1;
    m_total = AreaOf(kScreen);
    m_whole = true;
}

void DamageList::Clear()
{
    m_count = 0;
    m_total = 0;
    m_whole = false;
}

void RegisterDamageList(DamageList* list)
{
    auto& all = TheLists();
    std::lock_guard lock(all.mutex);
    all.lists.push_back(list);
}

void UnregisterDamageList(DamageList* list)
{
    auto& all = TheLists();
    std::lock_guard lock(all.mutex);
    std::erase(all.lists, list);
}

void AddScreenDamage(const RECT& screen)
{
    auto& all = TheLists();
    std::lock_guard lock(all.mutex);
    for (DamageList* list : all.lists)
        list->Add(screen);
}

void AddDamageTo(DamageList& list, const RECT& screen)
{
    std::lock_guard lock(TheLists().mutex);
    list.Add(screen);
}

void TakeScreenDamage(DamageList& list, DamageList& out)
{
    std::lock_guard lock(TheLists().mutex);
    out = list;
    list.Clear();
}

void AddWindowDamageLocked(const Window& window)
{
    if (!window.parent && window.visible)
        AddScreenDamage(window.rect);
}

}
