// The service dialog opened by a 3000 ms press on the service corner.
#include "VelkaGUI/VelkaGUIDlg.h"
#include "CECommonFiles/App/CallObserver.h"
#include "VelkaGUI/SysCtrlDlg.h"

void CVelkaGUIDlg::RunServiceDialog()
{
    NoteCall("RunServiceDialog");
    CSysCtrlDlg dialog(&m_Link);
    m_pServiceDlg = &dialog;
    dialog.DoModal();
    m_pServiceDlg = nullptr;
}

void CVelkaGUIDlg::CloseServiceDialog()
{
    if (m_pServiceDlg)
        m_pServiceDlg->RequestClose();
}
