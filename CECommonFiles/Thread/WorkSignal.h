// An auto-reset event set after each Push, so a worker sleeps until there is
// work (or its stop event) instead of polling.
#pragma once

#include "platform/Sync.h"

class CWorkSignal {
public:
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
        return WaitForMultipleObjects(count, handles, FALSE, m_event ? milliseconds : 1) == WAIT_OBJECT_0 ? FALSE
                                                                                                          : TRUE;
    }

private:
    HANDLE m_event;
};
