// Draws the head unit's 100x100 picture into the drawing object off the
// bridge's thread, so the serial link keeps being read meanwhile.
//
// A request is copied into a one-slot mailbox (the latest wins), since the
// library refills its record with the next picture while we draw; at most
// ten pictures a second are drawn, and none after Stop.
#pragma once

#include "CECommonFiles/Thread/WorkerThread.h"
#include "CEDLLCommonFiles/KAZNOK7DLL.h"

#include <array>
#include <atomic>
#include <mutex>

class CDrawMain;

class CImageRenderThread : public CWorkerThread {
public:
    CImageRenderThread();
    ~CImageRenderThread() override;

    void SetTarget(CDrawMain* target) { m_pTarget = target; }
    // Any thread; a null pixel pointer is kept as a request that draws nothing.
    void Request(const BYTE* pixels, int tick, int kind);
    int Run() override;

    // Turns of the loop so far: an idle thread makes none.
    unsigned Passes() const { return m_nPasses.load(); }

    static constexpr DWORD kPauseMs = 100;

private:
    struct Picture {
        std::array<BYTE, kPicturePixels> pixels {};
        bool hasPixels { false };
        int tick { 0 };
        int kind { 0 };
    };

    CDrawMain* m_pTarget { nullptr };
    std::mutex m_mailboxLock;
    Picture m_mailbox;
    bool m_bPending { false };
    HANDLE m_hRequestEvent { nullptr };
    std::atomic<unsigned> m_nPasses { 0 };
};
