// The receiver of one firmware download: owns the port for the whole
// download, starts the transmitter once the port is open, and turns every
// read chunk that begins with 'U' into one set of the acknowledgement event.
//
// The transmitter and the event are made on the receiver's thread (OnOpen)
// and read by the manager's thread (IsFinished): the pointers are published
// with release and read with acquire. The port closes only after the
// transmitter has ended (OnClose).
#pragma once

#include "VelkaGUI/FWDownload/DownloadStatusSink.h"
#include "VelkaGUI/FWDownload/Downloader/DownloadTxOwner.h"
#include "VelkaGUI/FWDownload/Downloader/DownloaderRx.h"
#include "VelkaGUI/FWDownload/Downloader/DownloaderTx.h"

#include <atomic>
#include <mutex>
#include <string>

class CFWDownloadReceiver : public CDownloaderRx, public IDownloadTxOwner {
public:
    CFWDownloadReceiver(IDownloadStatusSink* ctrl, WORD port, int baud, LPCWSTR imagePath);
    ~CFWDownloadReceiver() override;

    // What its transmitter asks of it.
    BOOL SendFrame(const BYTE* data, int length) override { return CDownloaderRx::SendFrame(data, length); }
    BOOL SendRaw(const BYTE* data, DWORD length) override { return CDownloaderRx::SendRaw(data, length); }
    HANDLE GetAckEvent() const override { return m_hAckEvent.load(std::memory_order_acquire); }
    const std::u16string& GetImagePath() const override { return m_strImagePath; }
    IDownloadStatusSink* GetStatusSink() const override { return m_pCtrl; }

    // TRUE while there is no transmitter, else the transmitter's.
    BOOL IsFinished() const;
    // The last transmitter's outcome, kept after it is gone.
    EDownloadOutcome GetOutcome() const { return m_outcome.load(std::memory_order_acquire); }

    // The steps' time-outs and tries for the next transmitter (tests, bench).
    void SetTiming(const CDownloaderTx::Timing& timing) { m_timing = timing; }

    BOOL OnReceive(const BYTE* data, DWORD length) override;

protected:
    BOOL OnOpen() override;
    BOOL OnClose() override;

private:
    std::atomic<HANDLE> m_hAckEvent { nullptr };
    std::u16string m_strImagePath;
    std::atomic<CDownloaderTx*> m_pTx { nullptr };
    mutable std::mutex m_txLock; // IsFinished against the transmitter's deletion
    IDownloadStatusSink* m_pCtrl;
    CDownloaderTx::Timing m_timing;
    std::atomic<EDownloadOutcome> m_outcome { EDownloadOutcome::NotStarted };
};
