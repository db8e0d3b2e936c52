// The system-control dialog, run modally by the main dialog after a long
// press on the clock screen or a touch on the firmware notice: the program's
// and the module's identities, and the module's firmware update.
//
//   update button -> image found -> bridge stopped -> download on the runner's
//   thread (reports through the sink, posted to the dialog) -> poll timer sees
//   the runner stopped -> image deleted after success -> bridge started again
#pragma once

#include "Tavrin/FWDownloadForTypeA/FWDownloadStateForTypeA.h"
#include "platform/afx/CDialog.h"
#include "platform/afx/Controls.h"

#include <mutex>
#include <string>

inline constexpr UINT IDD_SYSCTRL_DIALOG = 240;

enum SysCtrlControl : int {
    IDC_FW_PROGRESS = 1000,
    IDC_FW_START_UPDATE = 1001,
    IDC_FW_STATUS = 1003,
    IDC_FW_MODULE_VERSION = 1004,
    IDC_PROGRAM_VERSION = 1005,
    IDC_FW_IDENTITY = 1006,
    IDC_PROGRAM_IDENTITY = 1008,
    IDC_MODULE_IDENTITY = 1009,
};

inline constexpr UINT TIMER_DOWNLOAD_POLL = 100;
inline constexpr UINT kDownloadPollPeriod = 1000;

class CTavrinDlg;

// Makes dialog template 240 known to the framework (done by the constructor).
void RegisterSysCtrlDialogTemplate();

class CSysCtrlDlgV2 : public CDialog, public IFWDownloadSink {
public:
    explicit CSysCtrlDlgV2(CTavrinDlg* mainDialog);
    ~CSysCtrlDlgV2() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnBnClickedStartUpdate();
    LRESULT OnDownloadProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadMessage(WPARAM wParam, LPARAM lParam);

    // The sink, on the runner's thread: keep the value, post it when it changed.
    void OnProgress(int percent) override;
    void OnMessage(LPCWSTR text) override;

    UINT_PTR GetPollTimer() const { return m_nPollTimer; }
    // The program is stopping: close as the close button would, now or, while
    // a download runs, once it has ended or failed (the module is never left
    // half-written).
    void RequestClose();

protected:
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    // Close requests (close button, Escape, WM_CLOSE) wait for the download.
    void OnCancel() override;

private:
    CTavrinDlg* m_pMainDialog { nullptr };
    CStateMachineRunner<CFWDownloadTypeA> m_runner;
    UINT_PTR m_nPollTimer { 0 };
    // Written on the runner's thread, read on the UI thread.
    std::mutex m_reportLock;
    HWND m_hReportWnd { nullptr }; // null once the window is gone
    int m_nProgress { 0 };
    std::u16string m_strMessage;
    bool m_bSucceeded { false };
    bool m_bCloseRequested { false }; // UI thread
    std::u16string m_strImagePath;
    CProgressCtrl m_progress;
    std::u16string m_strStatus;
    std::u16string m_strModuleVersion;
    std::u16string m_strIdentity;
};
