// For targets whose dialog has no window: every timer it sets is a new
// thread timer, which its KillTimer (by the dialog's own id) never finds and
// which never fires here (nothing pumps the queue). A target drops them
// after each input, or each run would scan more of them.
#pragma once

#include "platform/window/Window.h"

namespace velka::fuzz {

class ThreadTimers {
public:
    ThreadTimers()
        : m_first(SetTimer(nullptr, 0, kPeriod, nullptr))
    {
    }
    // Thread timers are numbered in turn: the ones made since the last drop
    // lie between it and a timer made now.
    void Drop()
    {
        const UINT_PTR last = SetTimer(nullptr, 0, kPeriod, nullptr);
        for (UINT_PTR id = m_first; id <= last; ++id)
            KillTimer(nullptr, id);
        m_first = last + 1;
    }
    // The ones made since, as far as their numbers run on without a gap:
    // cheap enough after every call of an input that calls many (Drop finds
    // the rest).
    void DropRecent()
    {
        while (KillTimer(nullptr, m_first))
            ++m_first;
    }

private:
    static constexpr UINT kPeriod = 1000000;
    UINT_PTR m_first;
};

}
