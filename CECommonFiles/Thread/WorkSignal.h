// An auto-reset event set after each Push, so a worker sleeps until there is
// work (or its stop event) instead of polling. Without its event (no
// descriptor to spare) a worker can only poll: every kNoEventPollMs, so the
// work is late but the thread does not spin.
#pragma once

#include "platform/Sync.h"

#include <algorithm>

class CWorkSignal {
public:
    static constexpr DWORD kNoEventPollMs = 100;

    CWorkSignal()
        : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~CWorkSignal()
    {
        if (m_event)
            CloseHandle(m_event);
    }
    CWorkSignal(const CWorkSignal&) = delete;
    CWorkSignal& operator=(const CWorkSignal&) = delete;

    void Set()
    {
        if (m_event)
            SetEvent(m_event);
    }
    // Waits for work or `stop`; FALSE when `stop` is set.
    BOOL Wait(HANDLE stop, DWORD milliseconds = INFINITE)
    {
        HANDLE handles[2] = { stop, m_event };
        const DWORD count = m_event ? 2 : 1;
        const DWORD timeout = m_event ? milliseconds : std::min(milliseconds, kNoEventPollMs);
        return WaitForMultipleObjects(count, handles, FALSE, timeout) == WAIT_OBJECT_0 ? FALSE : TRUE;
    }

private:
    HANDLE m_event;
};
