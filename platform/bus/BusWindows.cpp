#include "platform/bus/BusInternal.h"

#include "platform/Sync.h"
#include "platform/bus/WindowSeam.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::bus {

namespace detail {

namespace {

// The window system tells the bus thread when top-level windows change; a
// title that another process owns is asked for again this often, until it
// is ours or its window is gone.
constexpr int kRefreshMilliseconds = 200;

// Every process is asked for its windows at once and each answer is awaited
// for a quick call's time at most, so a stopped peer costs that time once
// and its windows are left out.
struct WindowsQuery {
    std::shared_ptr<Pending> pending;
    std::vector<std::vector<HWND>> answers; // in the order the processes were asked
    std::size_t open { 0 };

    // On the bus thread, once per call that has ended (answered or not).
    void Ended()
    {
        if (--open != 0)
            return;
        {
            std::lock_guard lock(pending->mutex);
            for (auto& windows : answers)
                pending->windows.insert(pending->windows.end(), windows.begin(), windows.end());
        }
        pending->Finish(true);
    }
};

struct WindowsCall {
    std::shared_ptr<WindowsQuery> query;
    std::size_t index;
    DWORD pid;
};

int OnWindowsReply(sd_bus_message* reply, void* userdata, sd_bus_error*)
{
    auto* call = static_cast<WindowsCall*>(userdata);
    const void* data = nullptr;
    std::size_t size = 0;
    // A process without windows answers an empty array (no data).
    if (sd_bus_message_is_method_error(reply, nullptr) || sd_bus_message_read_array(reply, 't', &data, &size) < 0
        || !data)
        return 0;
    std::vector<std::uint64_t> windows(size / sizeof(std::uint64_t));
    if (!windows.empty()) // an empty vector's data() may be null, which memcpy may not see
        std::memcpy(windows.data(), data, windows.size() * sizeof(std::uint64_t));
    for (auto w : windows) {
        if (w != 0 && w <= 0xFFFFFFFFu)
            call->query->answers[call->index].push_back(ForeignHandle(call->pid, static_cast<std::uint32_t>(w)));
    }
    return 0;
}

// Runs after the reply, after a time-out, and when the connection goes away.
void OnWindowsCallGone(void* userdata)
{
    auto* call = static_cast<WindowsCall*>(userdata);
    call->query->Ended();
    delete call;
}

}

void Titles::Sync(sd_bus* bus)
{
    if (!bus)
        return;
    std::map<std::string, HWND> wanted;
    for (const auto& w : LocalTopLevelWindows()) {
        if (w.title.empty())
            continue;
        if (auto name = TitleBusName(w.title))
            wanted.emplace(*name, w.hwnd);
    }
    for (auto it = m_owned.begin(); it != m_owned.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        sd_bus_release_name(bus, it->first.c_str());
        it = m_owned.erase(it);
    }
    std::erase_if(m_refused, [&](const auto& entry) { return !wanted.count(entry.first); });
    for (const auto& [name, hwnd] : wanted) {
        if (m_owned.count(name)) {
            m_owned[name] = hwnd;
            continue;
        }
        if (m_refused.count(name))
            continue;
        int r = sd_bus_request_name(bus, name.c_str(), 0);
        if (r >= 0)
            m_owned[name] = hwnd;
        else
            m_refused[name] = true;
    }
}

void Titles::Clear()
{
    m_owned.clear();
    m_refused.clear();
}

HWND Titles::WindowOf(const char* name) const
{
    auto it = m_owned.find(name);
    return it == m_owned.end() ? nullptr : it->second;
}

bool Titles::Due(Clock::time_point now) const { return !m_refused.empty() && now >= m_askAgain; }

void Titles::Asked(Clock::time_point now) { m_askAgain = now + std::chrono::milliseconds(kRefreshMilliseconds); }

int Titles::WaitMilliseconds(Clock::time_point now) const
{
    if (m_refused.empty())
        return -1;
    return std::max(
        0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(m_askAgain - now).count() + 1));
}

HWND FindForeign(const std::u16string* className, const std::u16string* title)
{
    if (className || !title)
        return nullptr; // classes do not travel
    auto name = TitleBusName(*title);
    if (!name)
        return nullptr;
    auto pending = std::make_shared<Pending>();
    if (!OnBusThread(kQuickCallMicroseconds, pending, [name = *name](Connection& connection, Pending& p) {
            std::uint64_t window = 0;
            // A window of ours that was just destroyed: asking ourselves would stall this thread.
            if (connection.titles().Owns(name))
                return false;
            if (!Call(connection, name, kWindowPath, "Id", nullptr,
                    [&](sd_bus_message* reply) { return sd_bus_message_read(reply, "t", &window); }))
                return false;
            DWORD pid = connection.PidOf(name.c_str());
            if (pid == 0 || window == 0 || window > 0xFFFFFFFFu)
                return false;
            p.hwnd = ForeignHandle(pid, static_cast<std::uint32_t>(window));
            p.Finish(true);
            return true;
        }))
        return nullptr;
    return pending->hwnd;
}

std::vector<HWND> ListForeign()
{
    auto pending = std::make_shared<Pending>();
    std::string own = ProcessBusName(GetCurrentProcessId());
    if (!OnBusThread(kQuickCallMicroseconds, pending, [own, pending](Connection& connection, Pending&) {
            sd_bus* bus = connection.handle();
            char** names = nullptr;
            if (sd_bus_list_names(bus, &names, nullptr) < 0)
                return false;
            auto query = std::make_shared<WindowsQuery>();
            query->pending = pending;
            query->open = 1; // this job's own share, so no answer finishes the query early
            std::string_view prefix = kProcessPrefix;
            for (char** n = names; n && *n; ++n) {
                std::string_view name = *n;
                DWORD pid = 0;
                if (name.substr(0, prefix.size()) == prefix && name != own)
                    pid = connection.PidOf(*n);
                sd_bus_message* call = nullptr;
                if (pid
                    && sd_bus_message_new_method_call(bus, &call, *n, kProcessPath, kProcessInterface, "Windows")
                        >= 0) {
                    auto* userdata = new WindowsCall { query, query->answers.size(), pid };
                    query->answers.emplace_back();
                    sd_bus_slot* slot = nullptr;
                    if (sd_bus_call_async(bus, &slot, call, OnWindowsReply, userdata, kQuickCallMicroseconds) >= 0) {
                        ++query->open;
                        sd_bus_slot_set_destroy_callback(slot, OnWindowsCallGone);
                        sd_bus_slot_set_floating(slot, 1);
                        sd_bus_slot_unref(slot);
                    } else {
                        delete userdata;
                    }
                }
                sd_bus_message_unref(call);
                free(*n);
            }
            free(names);
            query->Ended();
            return true;
        }))
        return {};
    std::lock_guard lock(pending->mutex);
    return pending->windows;
}

}

bool Refresh()
{
    auto pending = std::make_shared<detail::Pending>();
    return detail::OnBusThread(
        detail::kQuickCallMicroseconds, pending, [](detail::Connection& connection, detail::Pending& p) {
            connection.SyncWindows();
            p.Finish(true);
            return true;
        });
}

}
