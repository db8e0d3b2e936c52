// The transmitter thread of one firmware download: enter message, header,
// data packets and end packet, each acknowledged by one 'U' (F082Packet.h).
//
//   wait for 'U'   header 300 ms x 50 tries, each data packet and the end
//                  500 ms x 5; one wait on the stop event (first) and the
//                  acknowledgement event; a 'U' is not tied to a packet, so a
//                  late one releases the next wait
//
// Exactly the announced size goes out: an image that ends early, grows, or
// no longer opens fails before the end packet, so the module never gets an
// end for bytes it did not receive.
//
// It reaches its owner only through IDownloadTxOwner (DownloadTxOwner.h).
#pragma once

#include "CECommonFiles/Thread/WorkerThread.h"
#include "VelkaGUI/FWDownload/DownloadOutcome.h"
#include "VelkaGUI/FWDownload/F082Packet.h"

#include <atomic>
#include <cstdio>

class IDownloadTxOwner;

class CDownloaderTx : public CWorkerThread {
public:
    struct Timing {
        DWORD headerMs { 300 };
        int headerTries { 50 };
        DWORD blockMs { 500 };
        int blockTries { 5 };
    };

    explicit CDownloaderTx(IDownloadTxOwner* owner);
    ~CDownloaderTx() override;

    int Run() override;

    BOOL SendInit();
    BOOL SendHeader();
    BOOL SendBlocks();
    void SendEnd();

    static WORD CalcCrc16(const BYTE* data, WORD length);
    // FALSE when the image does not open or a read fails.
    static BOOL CalcImageCrc16(LPCWSTR path, WORD& crc);

    BOOL IsFinished() const { return m_finished.load(std::memory_order_acquire) == 1 ? TRUE : FALSE; }
    EDownloadOutcome GetOutcome() const { return m_outcome.load(std::memory_order_acquire); }
    void SetTiming(const Timing& timing) { m_timing = timing; }

private:
    enum class EAck { Received, Stopped, Failed };

    // Both writes of one packet.
    void SendPacket(const CF082Packet& packet);
    // The wait and resends of one packet that was just sent.
    EAck WaitForAck(const CF082Packet& packet, DWORD timeoutMs, int tries);
    BOOL EndStep(EAck ack, std::FILE* image);
    void Post(LPCWSTR text);
    BOOL Fail(std::FILE* image);

    IDownloadTxOwner* m_pOwner;
    int m_port { 1 };
    DWORD m_dwImageSize { 0 };
    WORD m_sentCrc { 0 }; // CRC-16/KERMIT of the data bytes sent
    Timing m_timing;
    std::atomic<LONG> m_finished { 0 };
    std::atomic<EDownloadOutcome> m_outcome { EDownloadOutcome::NotStarted };
};
