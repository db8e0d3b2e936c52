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
#include "tests/support/PeerWindow.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace velka::test {

using namespace std::chrono_literals;

using Texts = std::vector<std::string>;

// The dialog with a stand-in for the bridge library's presence.
class DisplayDialog : public CTavrinDlg {
public:
    std::atomic<HWND> window { nullptr };
    std::atomic<bool> ready { false };
    std::atomic<bool> bridgeLoaded { true };

    BOOL OnInitDialog() override
    {
        window = m_hWnd;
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
        };
        observers.on_end_paint = [this](const platform::window::PaintRecord& r) {
            std::lock_guard lock(m_hookMutex);
            if (m_onEndPaint)
                m_onEndPaint(r);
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
        RunModal(dialog, [&] {
            Settle();
            drive();
        });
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
        WaitUntil([&] { return m_dialogToken.load() >= token; }, CaseBudgetLeft());
        peer.Sync();
    }
    // Moves the clock by `ms`, which ends the auto-hide countdown, and waits
    // until its expiry has been handled (timers come after posted messages,
    // so a marker alone could overtake it).
    void ExpireAutoHide(DWORD ms)
    {
        const int before = m_autoHideExpiries;
        platform::window::test::AdvanceClock(ms);
        WaitUntil([&] { return m_autoHideExpiries.load() > before; }, CaseBudgetLeft());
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

    // Called on the dialog's thread as each paint ends, after OnPaint drew.
    void OnEndPaint(std::function<void(const platform::window::PaintRecord&)> hook)
    {
        std::lock_guard lock(m_hookMutex);
        m_onEndPaint = std::move(hook);
    }

    ScratchDir dir;
    ScopedEnv registry { "VELKA_REGISTRY", dir.file("registry") };
    PeerWindow peer;
    DisplayDialog dialog;

private:
    std::mutex m_hookMutex;
    std::function<void(const platform::window::PaintRecord&)> m_onEndPaint;
    std::atomic<LPARAM> m_nextToken { 0 };
    std::atomic<LPARAM> m_dialogToken { 0 };
    std::atomic<int> m_autoHideExpiries { 0 };
    std::mutex m_boxMutex;
    std::vector<std::string> m_boxes;
};

}
