// This process's bus thread held in its loop, after it looked for a stop and
// before it waits again, until released.
#pragma once

#include "platform/bus/BusTesting.h"

#include <atomic>
#include <memory>

namespace velka::test {

class HeldBusThread {
public:
    // Returns once the bus thread is held.
    HeldBusThread()
    {
        platform::bus::test::SetLoopHook([state = m_state] {
            state->held = true;
            state->held.notify_all();
            state->released.wait(false);
        });
        m_state->held.wait(false);
    }
    ~HeldBusThread() { Release(); }
    HeldBusThread(const HeldBusThread&) = delete;
    HeldBusThread& operator=(const HeldBusThread&) = delete;

    void Release()
    {
        m_state->released = true;
        m_state->released.notify_all();
    }

private:
    // Shared with the hook, which may still read it after the object is gone.
    struct State {
        std::atomic<bool> held { false };
        std::atomic<bool> released { false };
    };
    std::shared_ptr<State> m_state { std::make_shared<State>() };
};

}
