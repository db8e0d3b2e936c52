/*
 * Hands pictures from any calling thread to one drawing thread. Request fills the mailbox under
 * the lock and then sets the event; Run wakes, takes a copy under the same lock and draws with the
 * lock released, so a slow drawing does not hold up the caller.
 */
#include "Tavrin/ImageRenderThread.h"

#include "Tavrin/VelkaGUI/DrawMain.h"

#include <cstring>
#include <memory>

CImageRenderThread::CImageRenderThread()
    : m_hRequestEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

CImageRenderThread::~CImageRenderThread()
{
    // Comes before the handle is closed, because Run waits on it.
    Stop();
    if (m_hRequestEvent)
        CloseHandle(m_hRequestEvent);
}

void CImageRenderThread::Request(const BYTE* pixels, int tick, int kind)
{
    {
        std::lock_guard lock(m_mailboxLock);
        m_mailbox.hasPixels = pixels != nullptr;
        if (pixels)
            std::memcpy(m_mailbox.pixels.data(), pixels, kPicturePixels);
        m_mailbox.tick = tick;
        m_mailbox.kind = kind;
        m_bPending = true;
    }
    if (m_hRequestEvent)
        SetEvent(m_hRequestEvent);
}

int CImageRenderThread::Run()
{
    if (!m_hRequestEvent)
        return 1;
    // Rendered from our own copy: a request during the drawing or the pause
    // waits in the mailbox and is drawn next.
    auto picture = std::make_unique<Picture>();
    const HANDLE handles[2] = { m_hStopEvent, m_hRequestEvent };
    // The stop event is first in the array, so it wins when both are set.
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        ++m_nPasses;
        {
            std::lock_guard lock(m_mailboxLock);
            // A request made between the wake-up and this lock is taken at once, yet leaves the
            // event set; the extra wake-up ends here.
            if (!m_bPending)
                continue;
            *picture = m_mailbox;
            m_bPending = false;
        }
        if (m_pTarget) {
            m_pTarget->RenderPicture(picture->hasPixels ? picture->pixels.data() : nullptr,
                static_cast<DWORD>(picture->tick), picture->kind);
            m_pTarget->InvalidatePicture();
        }
        if (WaitForSingleObject(m_hStopEvent, kPauseMs) == WAIT_OBJECT_0)
            break;
    }
    return 1;
}
