#include "VelkaGUI/FWDownload/FWDownloaderManager.h"

#include "VelkaGUI/FWDownload/DownloaderCtrl.h"
#include "platform/Sync.h"
#include "platform/Trace.h"

namespace {

const char kManagerTag[] = "FWDNLD_MGR";

}

CFWDownloaderManager::CFWDownloaderManager(LPCWSTR imagePath)
    : m_strImagePath(imagePath ? imagePath : u"")
{
}

CFWDownloaderManager::~CFWDownloaderManager()
{
    Stop();
    delete m_pCtrl.exchange(nullptr, std::memory_order_acq_rel);
}

int CFWDownloaderManager::Run()
{
    Trace("%s : Start of F/W downloader manager.\r\n", kManagerTag);
    auto* ctrl = new CDownloaderCtrl();
    ctrl->SetTiming(m_timing);
    m_pCtrl.store(ctrl, std::memory_order_release);
    if (ctrl->Init(0, m_nPort, kBaud, m_strImagePath.c_str()))
        ctrl->Start();
    // Until the transmitter runs the controller reports finished; a port
    // that has not opened by the end of the pause ends the download. The
    // pause ends early once the transmitter has started.
    WaitForSingleObject(ctrl->GetStartedEvent(), m_dwStartPauseMs);
    while (!IsStopRequested() && !ctrl->IsFinished())
        WaitForSingleObject(m_hStopEvent, kWatchMs);
    ctrl->Stop();
    Trace("%s : End of F/W downloader manager.\r\n", kManagerTag);
    m_finished.fetch_add(1, std::memory_order_acq_rel);
    return 1;
}

BOOL CFWDownloaderManager::PopMessage(BYTE* buffer, DWORD* length)
{
    *length = 0;
    CDownloaderCtrl* ctrl = m_pCtrl.load(std::memory_order_acquire);
    return ctrl ? ctrl->PopMessage(buffer, length) : FALSE;
}

EDownloadOutcome CFWDownloaderManager::GetOutcome() const
{
    // The controller's outcome is final once the thread has finished.
    const CDownloaderCtrl* ctrl = m_pCtrl.load(std::memory_order_acquire);
    return ctrl && IsFinished() ? ctrl->GetOutcome() : EDownloadOutcome::NotStarted;
}
