// The navigation program's stand-in for tests of the programs' dialogs: a
// window titled "RuDu" on a thread of its own that records every broadcast
// and display-change notice.
#pragma once

#include "CECommonFiles/Ipc/RegisteredMessages.h"
#include "platform/window/Window.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velka::test {

using namespace std::chrono_literals;

inline constexpr UINT kPeerMarker = WM_APP + 71;
inline constexpr UINT kDialogMarker = WM_APP + 72;

// "popup 1 -1", "notice", "lcd 0", "key 13", "seekdown", ...
inline std::string BroadcastName(UINT message, WPARAM w, LPARAM l)
{
    const auto pair = " " + std::to_string(static_cast<long long>(w)) + " " + std::to_string(static_cast<long long>(l));
    if (message == WM_VELKA_POPUP)
        return "popup" + pair;
    if (message == WM_VELKA_LCDONOFF)
        return "lcd" + pair;
    if (message == WM_VELKA_SPKONOFF)
        return "speaker" + pair;
    if (message == WM_VELKA_ILLUMINATION)
        return "illumination" + pair;
    if (message == WM_VELKA_AUXONOFF)
        return "aux" + pair;
    if (message == VELKA_HR_VOLUP)
        return "volup" + pair;
    if (message == VELKA_HR_VOLDOWN)
        return "voldown" + pair;
    if (message == VELKA_HR_SEEKUP)
        return "seekup" + pair;
    if (message == VELKA_HR_SEEKDOWN)
        return "seekdown" + pair;
    if (message == VELKA_HR_NRW_ADOAUXKEY)
        return "key" + pair;
    return {};
}

// The navigation program's stand-in: logs broadcasts and notices.
class PeerWindow {
public:
    struct Event {
        std::string text;
        std::chrono::steady_clock::time_point at;
    };

    PeerWindow()
    {
        m_thread = std::thread([this] { Run(); });
        WaitUntil([this] { return m_hwnd.load() != nullptr; });
    }
    ~PeerWindow()
    {
        PostMessageW(m_hwnd, WM_CLOSE, 0, 0);
        m_thread.join();
    }
    PeerWindow(const PeerWindow&) = delete;
    PeerWindow& operator=(const PeerWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    std::vector<std::string> Texts() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> texts;
        for (const auto& e : m_events)
            texts.push_back(e.text);
        return texts;
    }
    std::vector<Event> Events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }
    // Returns once everything posted to the peer before has been handled.
    void Sync()
    {
        const LPARAM token = ++m_nextToken;
        PostMessageW(m_hwnd, kPeerMarker, 0, token);
        WaitUntil([&] { return m_seenToken.load() >= token; });
    }
    // Notices that did not carry dwData 1325, cbData 0, no data and wParam 0.
    int BadNotices() const { return m_badNotices; }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
    {
        auto* self = reinterpret_cast<PeerWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && self->Handle(message, w, l))
            return TRUE;
        if (message == WM_CLOSE) {
            DestroyWindow(hwnd);
            return 0;
        }
        if (message == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(hwnd, message, w, l);
    }
    bool Handle(UINT message, WPARAM w, LPARAM l)
    {
        if (message == kPeerMarker) {
            m_seenToken = l;
            return true;
        }
        std::string text;
        if (message == WM_COPYDATA) {
            // A sent message overtakes what was posted before it: take those
            // first, so the log keeps the order in which they went out.
            MSG posted;
            while (PeekMessageW(&posted, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&posted);
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
            if (w != 0 || !data || data->dwData != 1325 || data->cbData != 0 || data->lpData)
                ++m_badNotices;
            text = "notice";
        } else {
            text = BroadcastName(message, w, l);
        }
        if (text.empty())
            return false;
        std::lock_guard lock(m_mutex);
        m_events.push_back({ text, std::chrono::steady_clock::now() });
        return true;
    }
    void Run()
    {
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = Proc;
        windowClass.lpszClassName = u"VelkaTestPeer";
        RegisterClassW(&windowClass);
        HWND hwnd
            = CreateWindowExW(0, u"VelkaTestPeer", u"RuDu", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_hwnd = hwnd;
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
    }

    std::thread m_thread;
    std::atomic<HWND> m_hwnd { nullptr };
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::atomic<LPARAM> m_nextToken { 0 };
    std::atomic<LPARAM> m_seenToken { 0 };
    std::atomic<int> m_badNotices { 0 };
};

}
