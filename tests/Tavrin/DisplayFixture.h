// The main dialog run modally in this process beside a driver thread, with
// a peer window "RuDu" on a thread of its own that records every broadcast
// and display-change notice, on a manual timer clock.
#pragma once

#include "Tavrin/TavrinDlg.h"
#include "Tavrin/TavrinGlobals.h"
#include "Tavrin/VelkaGUI/Layout.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/afx/Controls.h"
#include "platform/process_info/ProcessInfo.h"
#include "platform/window/Display.h"
#include "tests/Tavrin/TavrinTestSupport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace velka::test {

using namespace std::chrono_literals;

inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 20s)
{
    for (auto waited = 0ms; waited < limit; waited += 2ms) {
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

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

// The dialog with a stand-in for the bridge library's presence.
class DisplayDialog : public CTavrinDlg {
public:
    std::atomic<bool> ready { false };
    std::atomic<bool> bridgeLoaded { true };

    BOOL OnInitDialog() override
    {
        const BOOL result = CTavrinDlg::OnInitDialog();
        ready = true;
        return result;
    }

protected:
    BOOL IsBridgeLoaded() const override { return bridgeLoaded; }
};

class DisplayTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTavrinResources();
        platform::test::SetApplicationName(
            std::u16string(u"tavrin-display-") + platform::Utf8ToUtf16(std::to_string(std::random_device {}())));
        platform::window::test::UseManualClock(1000);
        platform::window::Observers observers;
        observers.on_message = [this](const platform::window::MessageRecord& r) {
            if (r.message == kDialogMarker)
                m_dialogToken = r.lParam;
            if (r.message == WM_TIMER && r.wParam == TIMER_AUTO_HIDE)
                ++m_autoHideExpiries;
            std::lock_guard lock(m_hookMutex);
            if (m_onMessage)
                m_onMessage(r);
        };
        observers.on_message_box = [this](const platform::window::MessageBoxRecord& r) {
            std::lock_guard lock(m_boxMutex);
            m_boxes.push_back(platform::Utf16ToUtf8(r.text));
        };
        platform::window::SetObservers(std::move(observers));
        SetMode(AUDIO_MODE_OFF);
    }
    void TearDown() override
    {
        platform::window::SetObservers({});
        platform::window::test::UseRealClock();
        platform::test::SetApplicationName(std::nullopt);
        SetMode(AUDIO_MODE_OFF);
        g_DrawMain.SetFirmwareNotice(0);
    }

    // Runs the dialog modally here while `drive` runs beside it; then ends it.
    void Run(const std::function<void()>& drive)
    {
        std::thread driver([&] {
            ASSERT_TRUE(WaitUntil([&] { return dialog.ready.load(); }));
            Settle();
            drive();
            PostMessageW(dialog.m_hWnd, WM_CLOSE, 0, 0);
        });
        dialog.DoModal();
        driver.join();
        g_DrawMain.FreeResources();
        std::filesystem::remove(SettingsPath());
    }

    static void SetMode(int mode)
    {
        AudioNormalInfo info;
        info.AudioMode = mode;
        CDisplayData::Store(g_DisplayData.GetAudioNormalInfo(), info);
    }
    // Everything queued for the dialog so far has been handled, and all it
    // posted has reached the peer.
    void Settle()
    {
        const LPARAM token = ++m_nextToken;
        PostMessageW(dialog.m_hWnd, kDialogMarker, 0, token);
        WaitUntil([&] { return m_dialogToken.load() >= token; });
        peer.Sync();
    }
    // Moves the clock by `ms`, which ends the auto-hide countdown, and waits
    // until its expiry has been handled (timers come after posted messages,
    // so a marker alone could overtake it).
    void ExpireAutoHide(DWORD ms)
    {
        const int before = m_autoHideExpiries;
        platform::window::test::AdvanceClock(ms);
        WaitUntil([&] { return m_autoHideExpiries.load() > before; });
        Settle();
    }
    // A press and release at a screen point, handled.
    void Touch(int x, int y)
    {
        platform::display::Touch(POINT { x, y }, true);
        platform::display::Touch(POINT { x, y }, false);
        Settle();
    }
    std::string SettingsPath() { return platform::NativePath(dialog.Settings().Path()); }
    std::string SettingsText() { return ReadFileBytes(SettingsPath()); }
    void WriteSettings(const std::string& text) { WriteFileBytes(SettingsPath(), text); }
    DWORD AutoHidePeriod() { return platform::window::test::TimerPeriod(dialog.m_hWnd, TIMER_AUTO_HIDE); }
    RECT WindowRect()
    {
        RECT rect {};
        ::GetWindowRect(dialog.m_hWnd, &rect);
        return rect;
    }
    std::vector<std::string> Boxes()
    {
        std::lock_guard lock(m_boxMutex);
        return m_boxes;
    }
    // The system-control dialog while it runs: the other window of the
    // dialog's thread with a close button.
    HWND SystemControl()
    {
        struct Search {
            HWND main;
            HWND found;
        } search { dialog.m_hWnd, nullptr };
        EnumWindows(
            [](HWND hwnd, LPARAM p) -> BOOL {
                auto* s = reinterpret_cast<Search*>(p);
                if (hwnd != s->main && GetDlgItem(hwnd, IDCANCEL) && IsWindowVisible(hwnd))
                    s->found = hwnd;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // Called for every message a window procedure gets, on its thread.
    void OnMessage(std::function<void(const platform::window::MessageRecord&)> hook)
    {
        std::lock_guard lock(m_hookMutex);
        m_onMessage = std::move(hook);
    }

    ScratchDir dir;
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    PeerWindow peer;
    DisplayDialog dialog;

private:
    std::mutex m_hookMutex;
    std::function<void(const platform::window::MessageRecord&)> m_onMessage;
    std::atomic<LPARAM> m_nextToken { 0 };
    std::atomic<LPARAM> m_dialogToken { 0 };
    std::atomic<int> m_autoHideExpiries { 0 };
    std::mutex m_boxMutex;
    std::vector<std::string> m_boxes;
};

}
