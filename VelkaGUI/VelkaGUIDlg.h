// The one window of VelkaGUI: a borderless, topmost overlay shown full screen
// (799x551 at y -71), as the 799x71 climate bar, or hidden (10x10 at the
// screen's corner). It owns the Zaziziv link, its transmit thread, the
// display database and the drawing object, and listens to the database.
//
// Threads: the UI thread runs the modal loop (touches, timers, paint, shell
// requests, the second-instance wake-up); the link thread runs the listener
// methods (.AHUDataProc, .AudioDataProc, .ButtonDataProc), which copy the
// records, invalidate and move the overlay.
//
// Locks, always in this order:
//   display lock  display state, flags, timer ids
//   record lock   the three record copies (listeners' copy and compare, Paint)
// Neither is held across a modal dialog, a message box or a cross-process
// send ("RuDu", "VELKA_CALLER", the manager's shutdown).
#pragma once

#include "CECommonFiles/App/RegistryValues.h"
#include "CECommonFiles/Ipc/VelkaBroadcaster.h"
#include "VelkaGUI/Comm/Zaziziv/DezuzuzOdedoduVA.h"
#include "VelkaGUI/Comm/Zaziziv/IVuvazidDisplayListener.h"
#include "VelkaGUI/Comm/Zaziziv/VuruzerEdodiv.h"
#include "VelkaGUI/Comm/Zaziziv/ZizidizIrORori.h"
#include "VelkaGUI/DisplayRules.h"
#include "VelkaGUI/VelkaGUI/Zaziziv/ZovazodUdozOzar.h"
#include "platform/afx/CDialog.h"

#include <atomic>
#include <mutex>
#include <string>

inline constexpr UINT IDD_VELKAGUI_DIALOG = 102;
inline constexpr UINT IDR_VELKAGUI_MAINFRAME = 128;

enum VelkaGUITimer : UINT {
    TIMER_VELKA_AUTO_HIDE = 100,
    TIMER_VELKA_LONG_PRESS = 101,
};
inline constexpr UINT kVelkaAutoHidePeriod = 5000;
inline constexpr UINT kVelkaLongPressPeriod = 3000;

// Makes dialog template 102 known to the framework (done by the constructor).
void RegisterVelkaGUIDialogTemplate();

// Called once the main window has its title, so a program that reaches other
// processes' windows can publish it at once (set by main, may stay null).
extern void (*g_pfnVelkaWindowTitled)();

class CSysCtrlDlg;

class CVelkaGUIDlg : public CDialog, public IVuvazidDisplayListener {
public:
    explicit CVelkaGUIDlg(CWnd* pParent = nullptr);
    ~CVelkaGUIDlg() override;

    BOOL OnInitDialog() override;

    // Display states (any thread). Each takes the display lock for its state
    // change and sends the "RuDu" notice after releasing it.
    void ShowFull();
    void ShowAHUBar();
    void HideDisplay();
    void SetAutoHideTimer();

    // Shell requests and touches (UI thread), client coordinates.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnShellShow(WPARAM wParam);
    void OnShellDisplay(WPARAM wParam);
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnTimer(UINT_PTR id) override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnDestroy() override;
    void OnClose() override;
    LRESULT OnActivateRequest(WPARAM wParam, LPARAM lParam);

    // Registry values, each written once per run.
    BOOL WriteAppName(const std::u16string& text) { return m_RegistryValues.WriteAppName(text); }
    BOOL WriteAppVersion(const std::u16string& text) { return m_RegistryValues.WriteAppVersion(text); }
    BOOL WriteModuleVersion(const std::u16string& text, BOOL prefix)
    {
        return m_RegistryValues.WriteModuleVersion(text, prefix);
    }

    // Listener methods (link thread), IVuvazidDisplayListener.
    // .AudioDataProc
    int OnAudioMode(const VuvazidAudioInfo* info) override;
    int OnAudioStatus(const VuvazidAudioInfo* info) override;
    int OnDeviceStatus(const VuvazidAudioInfo* info) override;
    int OnSoundSettings(const VuvazidAudioInfo* info) override;
    int OnRadioInfo(const VuvazidAudioInfo* info) override;
    int OnTextData(const VuvazidAudioInfo* info) override;
    int OnDiscTime(const VuvazidAudioInfo* info) override;
    int OnFileTime(const VuvazidAudioInfo* info) override;
    int OnPhoneStatus(const VuvazidAudioInfo* info) override;
    int OnAudioInfo(const VuvazidAudioInfo* info) override;
    // .AHUDataProc
    int OnAHUStatus(const VuvazidAHUInfo* info) override;
    int OnAHUTemperature(const VuvazidAHUInfo* info) override;
    int OnKeyState(const VuvazidAHUInfo* info) override;
    int OnHeadlight(const VuvazidAHUInfo* info) override;
    // .ButtonDataProc
    int OnIllumination(const VuvazidModuleStatusInfo* info) override;
    int OnButton(int button) override;
    int OnModuleVersion(int versionTenths) override;
    // The climate display rule for a climate record's mode and flag bytes;
    // the display state it leaves.
    int UpdateDisplayForAHU(BYTE mode, BYTE flag);

    // The link and its parts (the service dialog stops and restarts the link).
    CVuruzerEdodiv& Link() { return m_Link; }
    CZizidizIrORori& Transmitter() { return m_Transmitter; }
    CDezuzuzOdedoduVA& Database() { return m_Database; }
    CZovazodUdozOzar& Drawing() { return m_Drawing; }
    const CVelkaBroadcaster& Broadcaster() const { return m_Broadcaster; }

    // State for tests and the service dialog.
    int GetDisplayState() const { return m_nDisplayState; }
    int GetAHUHold() const { return m_nAHUHold; }
    int GetAHUBar() const { return m_nAHUBar; }
    int GetLongPress() const { return m_nLongPress; }
    int GetShellHold() const { return m_nShellHold; }
    int GetLastMediaMode() const { return m_nLastMediaMode; }
    int GetDisplayAllowed() const { return m_bDisplayAllowed ? 1 : 0; }
    UINT_PTR GetAutoHideTimer() const { return m_nAutoHideTimer; }
    UINT_PTR GetLongPressTimer() const { return m_nLongPressTimer; }
    std::u16string GetModuleVersionText() const;
    // Copies of the records as the painters see them (record lock).
    VuvazidAudioInfo GetAudioInfo() const;
    VuvazidAHUInfo GetAHUInfo() const;
    VuvazidModuleStatusInfo GetModuleStatus() const;
    // Guards the three record copies; taken after the display lock.
    std::mutex& RecordLock() const { return m_recordLock; }

protected:
    // Runs the service dialog modally on the UI thread (timer 101, after a
    // 3000 ms press on the service corner), with no lock held.
    virtual void RunServiceDialog();
    // Ends a running service dialog as its close button would (a stop request).
    virtual void CloseServiceDialog();

private:
    // The state changes, display lock held; they return the "RuDu" notices
    // owed once the lock is released.
    void ShowFullLocked();
    void ShowAHUBarLocked();
    void ShowLocked(int state);
    int HideLocked();
    void SetAutoHideTimerLocked();
    void KillAutoHideTimerLocked();
    void KillLongPressTimerLocked();
    // A climate decision applied, display lock held; notices owed.
    int ApplyAHUDecisionLocked(const AHUDecision& decision);
    void SendNotices(int count) const;
    // Timer 101: the service corner was held for its time.
    void OnLongPress();
    // The key of the full screen under `point`; FALSE when none.
    BOOL PressKeyAt(POINT point);

    // Constructed in this order, destroyed in reverse.
    CZovazodUdozOzar m_Drawing;
    CDezuzuzOdedoduVA m_Database;
    CVuruzerEdodiv m_Link;
    CSysCtrlDlg* m_pServiceDlg { nullptr }; // while it runs modally (UI thread)
    CZizidizIrORori m_Transmitter;
    VuvazidAHUInfo m_AHUInfo;
    VuvazidAudioInfo m_AudioInfo;
    VuvazidModuleStatusInfo m_ModuleStatus;

    mutable std::mutex m_displayLock;
    mutable std::mutex m_recordLock;
    std::atomic<int> m_nDisplayState { static_cast<int>(EVelkaDisplay::Full) };
    std::atomic<int> m_nAHUHold { 0 };
    std::atomic<int> m_nAHUBar { 0 };
    std::atomic<int> m_nLongPress { 0 };
    std::atomic<int> m_nShellHold { 0 };
    std::atomic<int> m_nLastMediaMode { 0 };
    std::atomic<UINT_PTR> m_nAutoHideTimer { 0 };
    std::atomic<UINT_PTR> m_nLongPressTimer { 0 };
    std::atomic<bool> m_bDisplayAllowed { true };
    std::atomic<bool> m_bDrawingReady { true }; // false after a failed drawing set-up
    std::u16string m_strModuleVersion; // record lock
    CRegistryValues m_RegistryValues;
    CVelkaBroadcaster m_Broadcaster;
    void* m_hIcon { nullptr };
};
