// The screen in an 800x480 SDL window. SDL runs on a thread of its own: it
// waits for events, turns the left button into touches and closing into
// WM_CLOSE, and recomposes when the window system reports a change. Under a
// driver without a window system (offscreen, dummy) nothing comes from
// outside and SDL would look for events every millisecond: the thread then
// sleeps until one of ours is pushed.
#include "platform/Trace.h"
#include "platform/window/Display.h"
#include "platform/window/Output.h"
#include "platform/window/ScreenPresenter.h"

#include <SDL.h>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <pthread.h>
#include <string>
#include <string_view>
#include <thread>

namespace platform::display {

namespace {

// Without a display SDL falls back to a driver that shows nothing: such a
// driver is no display unless SDL_VIDEODRIVER names it. Its name, else null.
const char* UnseenDriver()
{
    const char* current = SDL_GetCurrentVideoDriver();
    if (!current)
        return nullptr;
    const std::string_view driver(current);
    if (driver != "offscreen" && driver != "dummy")
        return nullptr;
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view list = asked ? asked : "";
    while (!list.empty()) {
        const auto comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        if (name.size() == driver.size() && SDL_strncasecmp(name.data(), current, name.size()) == 0)
            return nullptr;
        list = comma == std::string_view::npos ? std::string_view {} : list.substr(comma + 1);
    }
    return current;
}

class SdlOutput final : public Output {
public:
    ~SdlOutput() override;
    bool Open(std::string* error);
    void ScreenChanged() override;
    unsigned FramesShown() const override { return m_frames.load(); }
    void InjectButton(int x, int y, bool down) override;
    void InjectQuit() override;

private:
    void Run(std::promise<std::string> opened);
    void Present();
    void Push(Sint32 code);
    void PushEvent(SDL_Event& event);
    // The next event; false when SDL can give none.
    bool NextEvent(SDL_Event* event);

    enum : Sint32 { kPresent = 1, kStop = 2 };
    std::thread m_thread;
    SDL_Window* m_window { nullptr };
    Uint32 m_event { 0 };
    std::atomic<bool> m_dirty { false };
    std::atomic<unsigned> m_frames { 0 };
    ScreenPresenter m_presenter; // used on the SDL thread
    SDL_Surface* m_target { nullptr }; // the window surface last drawn on
    std::array<SDL_Rect, window::detail::DamageList::kMaxAreas> m_rects {};
    bool m_ownEventsOnly { false }; // set before the loop, on the SDL thread
    std::mutex m_pushMutex;
    std::condition_variable m_pushed;
    std::uint64_t m_pushes { 0 };
};

bool SdlOutput::Open(std::string* error)
{
    std::promise<std::string> opened;
    auto result = opened.get_future();
    m_thread = std::thread([this, promise = std::move(opened)]() mutable { Run(std::move(promise)); });
    *error = result.get();
    if (!error->empty()) {
        m_thread.join();
        return false;
    }
    ScreenChanged(); // the first frame
    return true;
}

SdlOutput::~SdlOutput()
{
    if (!m_thread.joinable())
        return;
    Push(kStop);
    m_thread.join();
}

void SdlOutput::Push(Sint32 code)
{
    SDL_Event event {};
    event.type = m_event;
    event.user.code = code;
    PushEvent(event);
}

void SdlOutput::PushEvent(SDL_Event& event)
{
    SDL_PushEvent(&event);
    {
        std::lock_guard lock(m_pushMutex);
        ++m_pushes;
    }
    m_pushed.notify_one();
}

bool SdlOutput::NextEvent(SDL_Event* event)
{
    if (!m_ownEventsOnly)
        return SDL_WaitEvent(event) == 1;
    for (;;) {
        std::uint64_t seen = 0;
        {
            std::lock_guard lock(m_pushMutex);
            seen = m_pushes;
        }
        // Not SDL_PollEvent: it stops at a sentinel of its own and can say
        // "none" while an event pushed before `seen` still waits behind it.
        SDL_PumpEvents();
        const int got = SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (got < 0)
            return false;
        if (got > 0) {
            if (event->type == SDL_POLLSENTINEL)
                continue;
            return true;
        }
        std::unique_lock lock(m_pushMutex);
        m_pushed.wait(lock, [&] { return m_pushes != seen; });
    }
}

void SdlOutput::InjectButton(int x, int y, bool down)
{
    SDL_Event event {};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    PushEvent(event);
}

void SdlOutput::InjectQuit()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    PushEvent(event);
}

void SdlOutput::ScreenChanged()
{
    if (!m_dirty.exchange(true))
        Push(kPresent); // one pending frame covers any number of changes
}

void SdlOutput::Present()
{
    m_dirty = false;
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target)
        return;
    // A window surface made anew holds none of our pixels.
    if (target != m_target) {
        m_target = target;
        m_presenter.InvalidateAll();
    }
    const auto areas = m_presenter.Present();
    const gfx::Surface& screen = m_presenter.Screen();
    const int bytes = target->format->BytesPerPixel;
    int count = 0;
    SDL_LockSurface(target);
    for (const RECT& a : areas) {
        const int width = a.right - a.left;
        const int height = a.bottom - a.top;
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGB888, screen.Row(a.top) + a.left,
            screen.pitch * static_cast<int>(sizeof(gfx::Pixel)), target->format->format,
            static_cast<Uint8*>(target->pixels) + a.top * target->pitch + a.left * bytes, target->pitch);
        m_rects[count++] = SDL_Rect { a.left, a.top, width, height };
    }
    SDL_UnlockSurface(target);
    if (count > 0)
        SDL_UpdateWindowSurfaceRects(m_window, m_rects.data(), count);
    ++m_frames;
}

void SdlOutput::Run(std::promise<std::string> opened)
{
    // Named, so that from outside a window tells from the headless fallback
    // (the run scripts look for it once the control socket is open).
    pthread_setname_np(pthread_self(), "sdl-output");
    // Our own SIGTERM/SIGINT handling stays in charge.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A plain software window surface: an 800x480 copy per frame needs no GL
    // driver (and its threads).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        opened.set_value(SDL_GetError());
        SDL_Quit(); // hints and half-made subsystems
        return;
    }
    if (const char* unseen = UnseenDriver()) {
        opened.set_value(std::string("only SDL's ") + unseen + " driver, which shows nothing");
        SDL_Quit();
        return;
    }
    m_event = SDL_RegisterEvents(1);
    m_window = SDL_CreateWindow("VELKA", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
    if (!m_window || m_event == static_cast<Uint32>(-1)) {
        opened.set_value(SDL_GetError());
        SDL_Quit();
        return;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    m_ownEventsOnly = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    opened.set_value({});
    SDL_Event event;
    bool pressed = false;
    while (NextEvent(&event)) {
        if (event.type == m_event && event.user.code == kStop)
            break;
        if (event.type == m_event && event.user.code == kPresent) {
            Present();
        } else if (event.type == SDL_QUIT) {
            RequestClose();
        } else if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            pressed = true;
            Touch(POINT { event.button.x, event.button.y }, true);
        } else if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT && pressed) {
            pressed = false;
            Touch(POINT { event.button.x, event.button.y }, false);
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            m_presenter.InvalidateAll();
            Present();
        }
    }
    SDL_DestroyWindow(m_window);
    SDL_Quit();
}

}

std::unique_ptr<Output> CreateSdlOutput(std::string* error)
{
    auto output = std::make_unique<SdlOutput>();
    if (!output->Open(error))
        return nullptr;
    return output;
}

}
