// The main window: a dialog without controls that shows the overlay full
// screen (800x528 at y -48), as an 800x48 bar, or not at all. It owns the
// off-screen buffers, the timers and the settings, and its modal loop is the
// program's main loop.
#pragma once

#include "CECommonFiles/App/RegistryValues.h"
#include "CECommonFiles/App/SingleInstance.h"
#include "CECommonFiles/Ipc/VelkaBroadcaster.h"
#include "CECommonFiles/MemoryDC/DrawingMemoryBuffer.h"
#include "Tavrin/ImageRenderThread.h"
#include "Tavrin/SettingsFile.h"
#include "platform/afx/CDialog.h"

#include <atomic>
#include <mutex>
#include <string>

struct KeyRecordInfo;

inline constexpr UINT IDD_TAVRIN_DIALOG = 102;
inline constexpr UINT IDR_MAINFRAME = 128;

enum TavrinTimer : UINT {
    TIMER_AUTO_HIDE = 1000,
    TIMER_LONG_PRESS = 1001,
    TIMER_CLOCK = 1002,
    TIMER_ANIMATION = 1004,
    TIMER_BRIDGE_RETRY = 1005,
};
inline constexpr UINT kClockPeriod = 20000;
inline constexpr UINT kAnimationPeriod = 500;
inline constexpr UINT kLongPressPeriod = 3000;
// While the module's port is missing, the bridge's binding is tried this often.
inline constexpr UINT kBridgeRetryPeriod = 2000;
// The key handlers' pause after hiding, before the key goes out.
inline constexpr DWORD kKeyHidePause = 500;

// Makes dialog template 102 known to the framework (done by the constructor).
void RegisterTavrinDialogTemplate();

// Called once the main window has its title, so a program that reaches other
// processes' windows can publish it at once (set by main, may stay null).
extern void (*g_pfnMainWindowTitled)();

class CTavrinDlg;
class CSysCtrlDlgV2;

// Puts the 29 trampolines into g_K7CallbackTable; the library hands each one
// the dialog as its context.
void FillCallbackTable(CTavrinDlg* dialog);

// The broadcasts and the navigation notice are the base's (CECommonFiles/Ipc).
class CTavrinDlg : public CDialog, public CVelkaBroadcaster {
public:
    explicit CTavrinDlg(CWnd* pParent = nullptr);
    ~CTavrinDlg() override;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    BOOL CreateBuffers();
    // Loads the bridge library beside the executable, creates, initialises
    // and registers one object; FALSE leaves the program without car data.
    BOOL StartBridge();
    BOOL StartBridgeIn(const std::u16string& directory);
    // Removes the object (the library stays loaded) and ends the retries of
    // its binding; always TRUE.
    BOOL StopBridge();
    // The retry timer's tick: binds the object once its port is there.
    void RetryBridge();
    UINT_PTR GetBridgeRetryTimer() const { return m_nBridgeRetryTimer; }

    // Display types. Called on the UI thread and on the bridge's thread: each
    // takes the display lock for its state change and sends the navigation
    // notice after releasing it.
    void ShowFull(int unused);
    void ShowAHUBar(int unused);
    void ShowAudioBar(int unused);
    void ShowBar(int type, int unused);
    void HideDisplay();
    void ClearAutoHideState();
    void SetAutoHideTimer(int setting);
    // Keeps the list, information, phone-menu and setup screens up: stops
    // the auto-hide for them on the full screen and the audio bar.
    void UpdateAutoHideForMode(int mode);

    // Touches (UI thread), in the client coordinates of the window.
    void OnTouchFull(POINT point);
    void OnTouchAHUBar(POINT point);
    void OnTouchAudioBar(POINT point);
    void OpenSystemControl();
    void InvalidateFirmwareButton();

    // Shell messages (UI thread) and the bridge's key records and events
    // (bridge thread; a key event's pause runs on the caller, holding no lock).
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT OnShellRequest(UINT message, WPARAM wParam);
    void OnKeyRecord(const KeyRecordInfo* record);
    void OnKeyEvent(int type, int flag);
    // The refresh timer of the loading and download animations; it re-arms
    // itself while such a screen is up.
    void StartAnimationTimer();

    // Registry values, each written once per run; a failed write is tried
    // again at the next call.
    BOOL WriteAppName(const std::u16string& text);
    BOOL WriteAppVersion(const std::u16string& text);
    BOOL WriteModuleVersion(const std::u16string& text, BOOL prefix);

    // Module acceptance and the firmware notice, on the bridge's thread.
    void OnModuleIdInfo(const ModuleIdInfo* record);
    void CheckFirmwareUpdate();
    BOOL IsFirmwareNewer(const std::u16string& moduleVersion);
    BOOL IsFirmwareNewerIn(const std::u16string& directory, const std::u16string& moduleVersion);
    // `folder`, when given: the first folder of an image's name that was passed over.
    BOOL FindFirmwareFile(const std::u16string& directory, std::u16string* path, std::u16string* folder = nullptr);
    // Traces why the image found raises no notice; empty: it does again.
    void TraceImageProblem(const std::string& problem);
    static BOOL ParseFirmwareVersion(const std::u16string& fileName, std::u16string* version);
    static double VersionValue(const std::u16string& text);
    std::u16string GetFirmwarePrefix() const;
    std::u16string GetModuleVersion() const;
    std::u16string GetModuleModel() const;
    int GetModuleMakerIndex() const;
    int GetModuleProductNumber() const;
    int GetModuleVehicleIndex() const;
    BOOL IsModuleAccepted() const { return m_nModuleAccepted.load(); }

    // Data handlers, on the bridge's thread. Each holds the data lock from its
    // snapshot through the copy, the comparison and the invalidations; it
    // brings the overlay up and broadcasts only after releasing it.
    void OnAudioNormalInfo(const AudioNormalInfo* record);
    void OnAudioSoundInfo(const AudioNormalInfo* record);
    void OnReserved1(const AudioNormalInfo* record);
    void OnReserved2(const AudioNormalInfo* record);
    void OnReserved3(const AudioNormalInfo* record);
    void OnAudioRadioInfo(const AudioRadioInfo* record);
    void OnAudioIPODPlayInfo(const AudioIPODPlayInfo* record);
    void OnAudioUSBPlayInfo(const AudioUSBPlayInfo* record);
    void OnAudioMyMusicPlayInfo(const AudioMyMusicPlayInfo* record);
    void OnAudioMediaPlayInfo(const AudioMediaPlayInfo* record);
    void OnAudioDiscInfo(const AudioDiscInfo* record);
    void OnAudioSetupValueInfo(const AudioSetupValueInfo* record);
    void OnAudioClockSettingInfo(const AudioClockSettingInfo* record);
    void OnAudioBTInfo(const AudioBTInfo* record);
    void OnCANStringData(const AudioStringData* record);
    void On422StringData(const AudioStringData* record);
    void OnPictureClear();
    void OnPictureInfo(const PictureInfo* record);
    void OnModuleStatusInfo(const ModuleStatusInfo* record);
    void OnAHUSetTempInfo(const AHUSetTempInfo* record);
    void OnAHUStatusInfo(const AHUStatusInfo* record);
    void OnAHUCurrentTime(const AHUCurrentTime* record);
    void OnAHUExternaltempInfo(const AHUExternaltempInfo* record);
    void OnAHUShowRequest();
    void OnAHUModeInfo(const AHUModeInfo* record);

    int GetDisplayType() const { return m_nDisplayType; }
    int GetBridgeId() const { return m_nBridgeId; }
    CImageRenderThread& ImageRenderThread() { return m_ImageRenderThread; }
    int GetBarAtTop() const { return m_nBarAtTop; }
    int GetAutoHide() const { return m_nAutoHide; }
    int GetDisplayAllowed() const { return m_nDisplayAllowed; }
    int GetLongPress() const { return m_nLongPress; }
    int GetKeyHold() const { return m_nKeyHold; }
    int GetShellHold() const { return m_nShellHold; }
    int GetLCDState() const { return m_nLCDState; }
    void SetModuleAccepted(int accepted) { m_nModuleAccepted = accepted; }
    UINT_PTR GetClockTimer() const { return m_nClockTimer; }
    UINT_PTR GetAnimationTimer() const { return m_nAnimationTimer; }
    UINT_PTR GetAutoHideTimer() const;
    // How often a key event paused before its broadcast (tests).
    int GetKeyPauseCount() const { return m_nKeyPauses; }
    UINT_PTR GetLongPressTimer() const;
    CSettingsFile& Settings() { return m_Settings; }
    CDrawingMemoryBuffer& FullWorkBuffer() { return m_FullWorkBuffer; }
    CDrawingMemoryBuffer& BarWorkBuffer() { return m_BarWorkBuffer; }

    void OnDestroy() override;
    // A stop request (SIGTERM, WM_CLOSE from outside) never waits for a
    // person: an open system-control dialog ends first, as its close button
    // would (after a running download), then this dialog.
    void OnClose() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    LRESULT OnActivateRequest(WPARAM wParam, LPARAM lParam);

protected:
    // Key records count only once the library is loaded (a test stands in).
    virtual BOOL IsBridgeLoaded() const;

private:
    // Initialises the made object and registers the callbacks.
    BOOL BindBridge();
    void StopTimer(UINT_PTR* timerId, UINT id);
    void StopTimer(std::atomic<UINT_PTR>* timerId, UINT id);
    BOOL BridgeGatesOpen() const;
    // The audio bring-up shared by the audio handlers: the full screen stays,
    // anything else becomes the audio bar.
    void BringUpAudio(int mode);

    // What one main record asks of the dialog once the data lock is released.
    struct AudioNormalEffects {
        enum class Timer { Keep, Kill, Rearm } timer { Timer::Keep };
        bool show { false };
        bool forceFull { false };
        bool full { false };
    };
    // The source broadcasts of one main record, in the order they are sent:
    // the speaker off for a running voice recognition, the speaker for the
    // new source (0 off, 1 on), the AUX state, the LCD state; -1 and false
    // send nothing.
    struct SourceBroadcasts {
        bool voiceSpeakerOff { false };
        int speaker { -1 };
        int aux { -1 };
        int lcd { -1 };
        bool lcdChanged { false };
    };
    // The main record's four concerns, each with the data lock held: the
    // screens while no popup shows, the popup, the indicators, the broadcasts.
    void UpdateScreensLocked(const AudioNormalInfo& old, const AudioNormalInfo& now, AudioNormalEffects* effects);
    void UpdatePopupLocked(
        const AudioNormalInfo& old, const AudioNormalInfo& now, bool hasStringData, AudioNormalEffects* effects);
    void InvalidateIndicatorsLocked(
        const AudioNormalInfo& old, const AudioNormalInfo& now, AudioNormalEffects* effects);
    SourceBroadcasts SourceBroadcastsLocked(const AudioNormalInfo& old, const AudioNormalInfo& now);
    void SendSourceBroadcasts(const SourceBroadcasts& broadcasts);
    // The display operations' state changes, with the display lock held;
    // they return how many navigation notices the caller owes once it has
    // released the lock.
    int ShowFullLocked();
    int ShowBarLocked(int type);
    int HideLocked();
    void ClearAutoHideStateLocked();
    void SetAutoHideTimerLocked(int setting);
    void UpdateAutoHideForModeLocked(int mode);
    int ReloadAutoHideLocked();
    // Key records' two recurring actions; each returns the notices owed.
    int BringUpLocked(int mode);
    int ToggleLocked();
    // Both bars take the same touches; a move keeps `bar`.
    void OnTouchBar(POINT point, int bar);
    // Hides when shown, pauses, then broadcasts the key (key events 1, 3, 5).
    void HideThenKey(bool pauseAlways, void (CVelkaBroadcaster::*broadcast)() const);

    // Guards the display type, the flags, the auto-hide and long-press timer
    // ids, the auto-hide setting, the bar flag and the settings member. Never
    // held across a modal dialog, a message box, a pause or a cross-process
    // send; taken before the data lock.
    CSysCtrlDlgV2* m_pSysCtrlDlg { nullptr }; // while it runs modally (UI thread)
    mutable std::mutex m_displayLock;

    // Written on the bridge's thread once the bridge is bound.
    std::atomic<int> m_nBridgeId { 0 };
    // Head unit's popup: shown by the main record, and a source change that
    // came while it was up (handled when it ends). Bridge's thread only.
    std::atomic<int> m_nPopupShown { 0 };
    std::atomic<int> m_nPopupModeChange { 0 };
    std::u16string m_strModuleVersion { u"N/A" };
    std::u16string m_strFirmwarePrefix { u"N/A" };
    std::u16string m_strModuleModel;
    int m_nMakerIndex { 0 };
    int m_nProductNumber { 0 };
    int m_nVehicleIndex { 0 };
    BYTE m_nVariant { 0 };
    std::string m_strImageProblem; // the last one traced
    std::atomic<int> m_nDisplayAllowed { 1 };
    std::atomic<int> m_nLongPress { 0 };
    CSettingsFile m_Settings;
    std::atomic<int> m_nAutoHide { 1 };
    std::atomic<int> m_nLCDState { 1 };
    std::atomic<int> m_nModuleAccepted { 0 };
    std::atomic<int> m_nDisplayType { 1 };
    std::atomic<int> m_nBarAtTop { 0 };
    std::atomic<int> m_nKeyHold { 0 };
    std::atomic<int> m_nLastSourceMode { 0 };
    std::atomic<int> m_nShellHold { 0 };
    CDrawingMemoryBuffer m_FullWorkBuffer;
    CDrawingMemoryBuffer m_SpareFullBuffer;
    CDrawingMemoryBuffer m_FullBackgroundBuffer;
    CDrawingMemoryBuffer m_BarWorkBuffer;
    CDrawingMemoryBuffer m_BarBackgroundBuffer;
    UINT_PTR m_nAutoHideTimer { 0 };
    UINT_PTR m_nLongPressTimer { 0 };
    UINT_PTR m_nClockTimer { 0 };
    UINT_PTR m_nBridgeRetryTimer { 0 }; // UI thread only
    // Armed by the bridge's thread, re-armed and stopped by the UI thread.
    std::atomic<UINT_PTR> m_nAnimationTimer { 0 };
    std::atomic<int> m_nKeyPauses { 0 };
    CImageRenderThread m_ImageRenderThread;
    CRegistryValues m_RegistryValues;
    void* m_hIcon { nullptr };
};
