// The headless back-end's present (the kept screen, recomposed where a paint
// or a window change touched it), run by the window system on the thread that
// made the change, as display::Start sets it up; `after` runs right after
// each present, on that thread, until the hook is gone.
#pragma once

#include "platform/window/ScreenPresenter.h"
#include "platform/window/WindowHooks.h"

#include <functional>
#include <memory>
#include <mutex>

namespace velka::bench {

class PresentHook {
public:
    explicit PresentHook(std::function<void()> after)
        : m_shared(std::make_shared<Shared>())
    {
        m_shared->after = std::move(after);
        platform::window::SetScreenChangedCallback([shared = m_shared] {
            std::lock_guard lock(shared->mutex);
            shared->presenter.Present();
            if (shared->after)
                shared->after();
        });
    }
    ~PresentHook()
    {
        platform::window::SetScreenChangedCallback({});
        std::lock_guard lock(m_shared->mutex); // a present still running ends first
        m_shared->after = nullptr;
    }
    PresentHook(const PresentHook&) = delete;
    PresentHook& operator=(const PresentHook&) = delete;

private:
    struct Shared {
        std::mutex mutex;
        platform::display::ScreenPresenter presenter;
        std::function<void()> after;
    };
    std::shared_ptr<Shared> m_shared;
};

}
