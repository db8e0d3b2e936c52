// Running the system-control dialog modally on the test's thread while a
// driver thread clicks and reads it, with the messages and message boxes that
// reached it recorded.
#pragma once

#include "Tavrin/SysCtrlDlgV2.h"
#include "Tavrin/TavrinGlobals.h"
#include "platform/afx/Controls.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velka::test {

// Message boxes and the messages that reached one kind of window.
class DialogRecorder {
public:
    DialogRecorder()
    {
        platform::window::Observers observers;
        observers.on_message = [this](const platform::window::MessageRecord& record) {
            std::lock_guard lock(m_mutex);
            if (record.message == WM_INITDIALOG)
                m_initialised.push_back(record.hwnd);
            if (record.message == WM_FW_DNLD_PROGRESS || record.message == WM_FW_DNLD_MESSAGE)
                m_reports.push_back(record.message);
        };
        observers.on_message_box = [this](const platform::window::MessageBoxRecord& record) {
            std::lock_guard lock(m_mutex);
            m_boxes.push_back(record.text);
        };
        platform::window::SetObservers(std::move(observers));
    }
    ~DialogRecorder() { platform::window::SetObservers({}); }
    DialogRecorder(const DialogRecorder&) = delete;
    DialogRecorder& operator=(const DialogRecorder&) = delete;

    std::vector<std::u16string> Boxes() const
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }
    int Reports(UINT message) const
    {
        std::lock_guard lock(m_mutex);
        int count = 0;
        for (UINT m : m_reports)
            count += m == message ? 1 : 0;
        return count;
    }
    // The dialogs initialised so far, oldest first.
    std::vector<HWND> Initialised() const
    {
        std::lock_guard lock(m_mutex);
        return m_initialised;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::u16string> m_boxes;
    std::vector<UINT> m_reports;
    std::vector<HWND> m_initialised;
};

inline bool IsItemEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }
inline int ProgressPos(HWND dialog)
{
    return static_cast<int>(::SendMessageW(::GetDlgItem(dialog, IDC_FW_PROGRESS), PBM_GETPOS, 0, 0));
}

// The dialog, marked ready once initialised.
class ObservedSysCtrl : public CSysCtrlDlgV2 {
public:
    using CSysCtrlDlgV2::CSysCtrlDlgV2;
    std::atomic<HWND> window { nullptr };
    BOOL OnInitDialog() override
    {
        const BOOL result = CSysCtrlDlgV2::OnInitDialog();
        window = m_hWnd;
        return result;
    }
};

// Runs the dialog until `drive` (on another thread) has done; then closes it.
inline INT_PTR RunSysCtrl(ObservedSysCtrl& dialog, const std::function<void(HWND)>& drive)
{
    std::thread driver([&] {
        if (WaitUntil([&] { return dialog.window.load() != nullptr; }, CaseBudgetLeft()))
            drive(dialog.window.load());
        ::PostMessageW(dialog.window.load(), WM_CLOSE, 0, 0);
    });
    const INT_PTR result = dialog.DoModal();
    driver.join();
    return result;
}

}
