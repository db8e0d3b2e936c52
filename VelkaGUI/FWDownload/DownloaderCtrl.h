// One firmware download as a job: checks the image and the port, runs the
// receiver (which runs the transmitter) and queues the transmitter's status
// texts and progress as DownloadMessage entries for the dialog.
//
//   manager thread   Init, Start, IsFinished, Stop
//   transmitter      PostStatusText, PostProgress
//   UI thread        PopMessage (through the manager)
//
// The queue and the receiver are published with release and read with
// acquire; the queue lives until the controller is deleted.
#pragma once

#include "CECommonFiles/Queue/CommonQueue.h"
#include "VelkaGUI/FWDownload/DownloadMessage.h"
#include "VelkaGUI/FWDownload/DownloadStatusSink.h"
#include "VelkaGUI/FWDownload/Downloader/DownloaderTx.h"

#include <atomic>
#include <string>

class CFWDownloadReceiver;

class CDownloaderCtrl : public IDownloadStatusSink {
public:
    using MessageQueue = CCmnQueue<DownloadMessage, EQueueFull::Refuse>;
    static constexpr int kQueueCapacity = 1024;

    CDownloaderCtrl();
    ~CDownloaderCtrl() override;
    CDownloaderCtrl(const CDownloaderCtrl&) = delete;
    CDownloaderCtrl& operator=(const CDownloaderCtrl&) = delete;

    // The queue first (it exists even when Init fails), then the image and the port.
    BOOL Init(BYTE index, int port, int baud, LPCWSTR imagePath);
    BOOL Start();
    BOOL Stop();
    BOOL IsFinished() const;

    BOOL PostStatusText(LPCWSTR text) override;
    BOOL PostProgress(BYTE percent) override;
    int GetPort() const override { return m_nPort; }
    void OnTransmitterStarted() override;

    // `buffer` holds DownloadMessage::kSize bytes; *length 0 when nothing was taken.
    BOOL PopMessage(BYTE* buffer, DWORD* length);

    // Signalled once the receiver has started its transmitter.
    HANDLE GetStartedEvent() const { return m_hStarted; }
    // The download's outcome once it is over (NotStarted before).
    EDownloadOutcome GetOutcome() const;
    void SetTiming(const CDownloaderTx::Timing& timing) { m_timing = timing; }

private:
    int m_nPort { 1 };
    int m_nBaud { 115200 };
    std::u16string m_strImagePath { u"NoFile" };
    BYTE m_index { 0 };
    std::atomic<CFWDownloadReceiver*> m_pReceiver { nullptr };
    std::atomic<MessageQueue*> m_pQueue { nullptr };
    std::atomic<EDownloadOutcome> m_outcome { EDownloadOutcome::NotStarted };
    CDownloaderTx::Timing m_timing;
    HANDLE m_hStarted { nullptr };
};
