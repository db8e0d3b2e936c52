// The system-control dialog, run modally by the main dialog after a long
// press on the clock screen or a touch on the firmware notice. For now only
// its frame and its close button; the identities and the firmware download
// come later.
#pragma once

#include "platform/afx/CDialog.h"

inline constexpr UINT IDD_SYSCTRL_DIALOG = 240;

class CTavrinDlg;

// Makes dialog template 240 known to the framework (done by the constructor).
void RegisterSysCtrlDialogTemplate();

class CSysCtrlDlgV2 : public CDialog {
public:
    explicit CSysCtrlDlgV2(CTavrinDlg* mainDialog);
    ~CSysCtrlDlgV2() override;

    BOOL OnInitDialog() override;

private:
    CTavrinDlg* m_pMainDialog { nullptr };
};
