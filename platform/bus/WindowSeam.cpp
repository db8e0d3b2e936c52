#include "platform/bus/WindowSeam.h"

#include "platform/window/WindowState.h"

#include <cerrno>
#include <chrono>
#include <poll.h>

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

bool WaitServingSent(int done, int milliseconds)
{
    // A message range that matches nothing: Peek serves sent messages only.
    constexpr UINT kNoMessage = 0xFFFFFFF0u;
    int wake = window::detail::CurrentQueue()->wake_fd;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        MSG msg;
        PeekMessageW(&msg, nullptr, kNoMessage, kNoMessage, PM_NOREMOVE);
        pollfd fds[2] = { { done, POLLIN, 0 }, { wake, POLLIN, 0 } };
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() < 0)
            return false;
        int r = poll(fds, 2, static_cast<int>(left.count()) + 1);
        if (r < 0 && errno != EINTR)
            return false;
        if (r > 0 && (fds[0].revents & POLLIN))
            return true;
    }
}

}
