// A program whose bus thread, held until its exit asks it to stop, then
// serves another connection's show and bring-to-top of a window whose thread
// still runs (the exiting thread's windows are gone by then): calls that
// reach the window system's hooks (the foreign windows, the damage lists, the
// screen-changed and top-level callbacks, the observers) after the static
// objects were destroyed. It says each call it serves ("show 5",
// "bringtotop") and "screen changed" for each change they made; a hook that
// was destroyed before the stop ends it with status 3.
#include "platform/Sync.h"
#include "platform/bus/Bus.h"
#include "platform/bus/BusProtocol.h"
#include "platform/bus/BusTesting.h"
#include "platform/window/ScreenDamage.h"
#include "platform/window/Window.h"
#include "platform/window/WindowHooks.h"

#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr int kHooksGone = 3;

std::atomic<bool> g_hooksGone { false };
std::atomic<bool> g_held { false };
std::atomic<bool> g_released { false };
sd_bus* g_peer = nullptr; // another connection, as another process's
HWND g_window = nullptr;

// Held by the hooks this program set: destroyed with them.
struct Sentinel {
    ~Sentinel() { g_hooksGone = true; }
};

void Say(std::string_view line) { (void)!write(STDERR_FILENO, line.data(), line.size()); }

void CallOurWindow(const char* member, int show)
{
    const auto path = platform::bus::WindowObjectPath(reinterpret_cast<std::uintptr_t>(g_window));
    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_method_call(g_peer, &m, platform::bus::ProcessBusName(GetCurrentProcessId()).c_str(),
            path.c_str(), platform::bus::kWindowInterface, member)
        < 0)
        return;
    if (show >= 0)
        sd_bus_message_append(m, "i", std::int32_t { show });
    sd_bus_message_set_expect_reply(m, 0);
    sd_bus_send(g_peer, m, nullptr);
    sd_bus_message_unref(m);
}

// On the exiting thread, as the stop at exit wakes the bus thread.
void AtTheStop()
{
    platform::bus::test::SetWakeHook(nullptr);
    if (g_hooksGone) {
        Say("the window system's hooks were destroyed before the bus thread stopped\n");
        _exit(kHooksGone);
    }
    CallOurWindow("Show", SW_SHOW);
    CallOurWindow("BringToTop", -1);
    // The bus daemon answers once it has passed on what we sent before, so
    // the calls wait in the bus thread's socket when it runs on.
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_call_method(
        g_peer, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", &error, nullptr, "");
    sd_bus_error_free(&error);
    g_released = true;
    g_released.notify_all();
}

}

int main()
{
    if (sd_bus_open_user(&g_peer) < 0) {
        Say("no bus\n");
        return 1;
    }
    WNDCLASSW wc {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ExitServing";
    RegisterClassW(&wc);
    std::atomic<bool> made { false };
    std::thread([&made] {
        g_window = CreateWindowExW(
            0, u"ExitServing", u"ExitServing", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        made = true;
        made.notify_one();
        std::atomic<bool>().wait(false); // runs on through the exit
    }).detach();
    made.wait(false);
    if (!g_window || !platform::bus::Refresh()) {
        Say("no window on the bus\n");
        return 1;
    }
    auto sentinel = std::make_shared<Sentinel>();
    platform::window::Observers observers;
    observers.on_message = [sentinel](const platform::window::MessageRecord&) {};
    platform::window::SetObservers(std::move(observers));
    platform::window::SetScreenChangedCallback([sentinel] { Say("screen changed\n"); });
    sentinel.reset();
    platform::bus::SetInboundObserver([](std::string_view line) { Say(std::string(line) + "\n"); });
    static auto* damage = new platform::window::detail::DamageList;
    platform::window::detail::RegisterDamageList(damage);

    platform::bus::test::SetLoopHook([] {
        g_held = true;
        g_held.notify_one();
        g_released.wait(false);
    });
    g_held.wait(false);
    platform::bus::test::SetWakeHook(AtTheStop);
    Say("exiting\n");
    return 0;
}
