// The service dialog (template 190), run modally by the main dialog after a
// 3000 ms press on the service corner: the module's revision and model as
// the link knows them, the program's "V1.5", and the module's firmware
// update from "\SDMMC".
//
//   1001 -> image "\SDMMC\<model>-*.bin" -> link stopped -> manager started
//   -> timer 100 every 1000 ms drains the messages -> manager finished ->
//   link started again -> image deleted only after a completed download
//
// The model text comes from the wire: it names an image only when it is a
// plain file-name part (no '\', '/', '*', '?' or ".."), so "N/A" names none.
#pragma once

#include "VelkaGUI/FWDownload/DownloadMessage.h"
#include "platform/afx/CDialog.h"
#include "platform/afx/Controls.h"

#include <memory>
#include <string>

class CVuruzerEdodiv;
class CFWDownloaderManager;

inline constexpr UINT IDD_SYSCTRL_DLG = 190;

enum SysCtrlDlgControl : int {
    IDC_DNLD_PROGRESS = 1000,
    IDC_DNLD_START = 1001,
    IDC_FW_REVISION = 1003,
    IDC_GUI_REVISION = 1004,
    IDC_MODEL = 1005,
    IDC_DNLD_STATUS = 1006,
};

inline constexpr UINT_PTR TIMER_DNLD_POLL = 100;
inline constexpr UINT kDnldPollMs = 1000;

// Makes template 190 known to the framework (done by the constructor).
void RegisterSysCtrlDlgTemplate();

class CSysCtrlDlg : public CDialog {
public:
    static constexpr const char16_t* kImageFolder = u"\\SDMMC";
    static constexpr const char16_t* kGuiRevision = u"V1.5";
    static constexpr DWORD kHelloPauseMs = 400;

    // Without a parent the dialog is owned by the main window.
    explicit CSysCtrlDlg(CVuruzerEdodiv* link, CWnd* parent = nullptr);
    ~CSysCtrlDlg() override;

    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    BOOL IsFirmwareFileAvailable();
    void OnBnClickedDownload();
    void OnDownloadMessage(const BYTE* message, DWORD length);

    // The main dialog is closing: close now, or once the download is over.
    void RequestClose();
    UINT_PTR GetPollTimer() const { return m_nTimerId; }
    // The first image the model names; FALSE when none.
    BOOL FindImage(std::u16string* path);
    // Whether a model text may be part of a file name.
    static bool IsPlainModel(const std::u16string& model);

protected:
    void OnTimer(UINT_PTR id) override;
    // Close requests wait for the download: the link must come back first.
    void OnCancel() override;
    // Where a download's manager comes from (a test points it elsewhere).
    virtual std::unique_ptr<CFWDownloaderManager> MakeManager(const std::u16string& imagePath);

private:
    void Drain();

    CVuruzerEdodiv* m_pLink;
    int m_bModuleIdentified { 0 };
    std::unique_ptr<CFWDownloaderManager> m_pManager;
    UINT_PTR m_nTimerId { 0 };
    int m_nLastPercent { 0 };
    std::u16string m_strLastStatus;
    std::u16string m_strImagePath;
    bool m_bCloseRequested { false };
    CProgressCtrl m_Progress;
    std::u16string m_strStatus;
    std::u16string m_strRevision;
    std::u16string m_strModel;
};
