// An auto-reset event set after each Push, so a worker sleeps until there is
// work (or its stop event) instead of polling every millisecond.
#pragma once

#include "platform/Sync.h"

class CK5WorkSignal {
public:
    CK5WorkSignal()
        : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~CK5WorkSignal()
    {
        if (m_event)
            CloseHandle(m_event);
    }
    CK5WorkSignal(const CK5WorkSignal&) = delete;
    CK5WorkSignal& operator=(const CK5WorkSignal&) = delete;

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
