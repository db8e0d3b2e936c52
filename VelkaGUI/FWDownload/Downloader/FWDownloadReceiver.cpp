/*
 * Creates the acknowledgement event and the transmitter when the port opens, and takes both down
 * when it closes. The two threads meet only at that event: OnReceive sets it. The outcome is
 * copied out before the transmitter is deleted, and m_txLock covers the clearing of the pointer
 * but not the wait for the transmitter's end.
 */
#include "VelkaGUI/FWDownload/Downloader/FWDownloadReceiver.h"

#include "platform/ErrorText.h"
#include "platform/Sync.h"
#include "platform/Trace.h"

namespace {

const char kReceiverTag[] = "DNLD_RX";

}

CFWDownloadReceiver::CFWDownloadReceiver(IDownloadStatusSink* ctrl, WORD port, int baud, LPCWSTR imagePath)
    : CDownloaderRx(port, baud)
    , m_strImagePath(imagePath ? imagePath : u"")
    , m_pCtrl(ctrl)
{
}

CFWDownloadReceiver::~CFWDownloadReceiver()
{
    // The reading thread calls this class's notifications: it ends first.
    Stop();
    // If OnClose has already run, this call finds both pointers null and does nothing.
    OnClose();
}

BOOL CFWDownloadReceiver::IsFinished() const
{
    // Held while the transmitter is read: OnClose deletes it only after
    // taking it out under the same lock.
    std::lock_guard lock(m_txLock);
    const CDownloaderTx* tx = m_pTx.load(std::memory_order_acquire);
    return tx == nullptr || tx->IsFinished() ? TRUE : FALSE;
}

BOOL CFWDownloadReceiver::OnOpen()
{
    // Auto-reset and initially unset: one set releases one wait, and several sets before a wait
    // count as one.
    const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (event == nullptr) {
        // Without it every wait would fail: no transmitter, the image stays.
        Trace("%s : Could not create the acknowledgement event [Error Code : %s]\r\n", kReceiverTag,
            platform::ErrorText(GetLastError()).c_str());
        return FALSE;
    }
    m_hAckEvent.store(event, std::memory_order_release);
    auto* tx = new CDownloaderTx(this);
    tx->SetTiming(m_timing);
    // Published before Start, so from here on IsFinished reports the transmitter's own flag
    // instead of TRUE.
    m_pTx.store(tx, std::memory_order_release);
    if (!tx->Start()) {
        Trace("%s : The transmitter did not start.\r\n", kReceiverTag);
        {
            std::lock_guard lock(m_txLock);
            m_pTx.store(nullptr, std::memory_order_release);
        }
        delete tx;
        return FALSE;
    }
    if (m_pCtrl)
        m_pCtrl->OnTransmitterStarted();
    return TRUE;
}

BOOL CFWDownloadReceiver::OnReceive(const BYTE* data, DWORD length)
{
    const HANDLE event = GetAckEvent();
    // Only the first byte counts: a chunk "UU" sets the event once, a chunk "xU" not at all.
    if (length > 0 && data[0] == kF082Ack && event != nullptr)
        SetEvent(event);
    return TRUE;
}

BOOL CFWDownloadReceiver::OnClose()
{
    if (CDownloaderTx* tx = m_pTx.load(std::memory_order_acquire)) {
        tx->Stop();
        m_outcome.store(tx->GetOutcome(), std::memory_order_release);
        {
            std::lock_guard lock(m_txLock);
            m_pTx.store(nullptr, std::memory_order_release);
        }
        delete tx;
    }
    // The event goes after the transmitter, which waits on it.
    if (const HANDLE event = m_hAckEvent.exchange(nullptr, std::memory_order_acq_rel))
        CloseHandle(event);
    return TRUE;
}
