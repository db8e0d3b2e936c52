#include "platform/bus/WindowSeam.h"

#include "platform/window/WindowState.h"

namespace platform::bus {

using window::detail::state;

std::u16string RegisteredMessageName(UINT message)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (const auto& [name, id] : s.registered_messages) {
        if (id == message)
            return name;
    }
    return {};
}

std::vector<LocalWindow> LocalTopLevelWindows()
{
    std::vector<LocalWindow> out;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (HWND h : s.z_order) {
        auto w = window::detail::FindLocked(h);
        if (w && w->alive && !w->destroying && !w->parent)
            out.push_back(LocalWindow { h, w->title });
    }
    return out;
}

bool IsLocalTopLevel(HWND hwnd)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto w = window::detail::FindLocked(hwnd);
    return w && w->alive && !w->parent;
}

void TouchWindowState() { (void)state(); }

}
