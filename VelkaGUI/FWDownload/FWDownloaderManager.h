// One firmware download for the service dialog: its thread makes the
// controller, lets it check and start, watches it and stops it; the dialog
// polls IsFinished and pops the messages.
//
//   manager thread   Init (index 0, port 4, 115200) -> Start -> up to 5000 ms
//                    for the transmitter to start -> watch every 100 ms ->
//                    Stop -> finished
//
// The controller pointer and the finished flag are atomics: the dialog reads
// them on the UI thread. The controller and its queue stay until the
// manager is deleted, so the last messages can still be popped.
#pragma once

#include "CECommonFiles/Thread/WorkerThread.h"
#include "VelkaGUI/FWDownload/DownloadOutcome.h"
#include "VelkaGUI/FWDownload/Downloader/DownloaderTx.h"

#include <atomic>
#include <string>

class CDownloaderCtrl;

class CFWDownloaderManager : public CWorkerThread {
public:
    static constexpr int kPort = 4;
    static constexpr int kBaud = 115200;
    static constexpr DWORD kStartPauseMs = 5000;
    static constexpr DWORD kWatchMs = 100;

    explicit CFWDownloaderManager(LPCWSTR imagePath);
    ~CFWDownloaderManager() override;

    int Run() override;

    BOOL IsFinished() const { return m_finished.load(std::memory_order_acquire) == 1 ? TRUE : FALSE; }
    // *length 0; FALSE while there is no controller or no message.
    BOOL PopMessage(BYTE* buffer, DWORD* length);
    // Completed only when the end packet was acknowledged.
    EDownloadOutcome GetOutcome() const;

    // Tests and tools: another port, a shorter start pause, other time-outs.
    void SetPort(int port) { m_nPort = port; }
    void SetStartPause(DWORD milliseconds) { m_dwStartPauseMs = milliseconds; }
    void SetTiming(const CDownloaderTx::Timing& timing) { m_timing = timing; }

private:
    std::u16string m_strImagePath;
    std::atomic<CDownloaderCtrl*> m_pCtrl { nullptr };
    std::atomic<LONG> m_finished { 0 };
    int m_nPort { kPort };
    DWORD m_dwStartPauseMs { kStartPauseMs };
    CDownloaderTx::Timing m_timing;
};
