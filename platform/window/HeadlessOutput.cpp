// The headless back-end's screen: kept up to date on the thread that changed
// it, composing only what changed, with nothing to show it on.
#include "platform/window/Output.h"
#include "platform/window/ScreenPresenter.h"

#include <atomic>
#include <mutex>

namespace platform::display {

namespace {

class HeadlessOutput final : public Output {
public:
    void ScreenChanged() override
    {
        std::lock_guard lock(m_mutex);
        m_presenter.Present();
        ++m_frames;
    }
    unsigned FramesShown() const override { return m_frames.load(); }
    // No event queue of its own: touches come through the control socket.
    void InjectButton(int, int, bool) override { }
    void InjectQuit() override { }

private:
    std::mutex m_mutex; // several threads may paint
    ScreenPresenter m_presenter;
    std::atomic<unsigned> m_frames { 0 };
};

}

std::unique_ptr<Output> CreateHeadlessOutput() { return std::make_unique<HeadlessOutput>(); }

}
