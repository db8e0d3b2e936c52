// The screen in an 800x480 SDL window. SDL runs on a thread of its own: it
// waits for events, turns the left button into touches and closing into
// WM_CLOSE, and recomposes when the window system reports a change. Under a
// driver without a window system (offscreen, dummy) nothing comes from
// outside and SDL would look for events every millisecond: the thread then
// sleeps until one of ours is pushed.
//
// On X that thread is the only one that calls Xlib: SDL's own wait would have
// each pushing thread wake it through a connection of SDL's, and a thread
// that meets the X server gone there meets Xlib's exit too. So the thread
// waits on the X connection and our own pushes itself. A lost X display
// closes the program as a closed window does.
#include "platform/Trace.h"
#include "platform/window/Display.h"
#include "platform/window/Output.h"
#include "platform/window/ScreenPresenter.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <string_view>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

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
    SdlOutput();
    ~SdlOutput() override;
    bool Open(std::string* error);
    void ScreenChanged() override;
    unsigned FramesShown() const override { return m_frames.load(); }
    void InjectButton(int x, int y, bool down) override;
    void InjectQuit() override;
    // On the output's thread, from Xlib's I/O error: never returns.
    [[noreturn]] void Lost(const char* display);

private:
    enum class State { Running, Ended, Parked };
    // What the SDL thread is doing, which says what a lost display ends.
    enum class Phase { Opening, Showing, Ending };
    void Run(std::promise<std::string> opened);
    void Present();
    void Push(Sint32 code);
    void PushEvent(SDL_Event& event);
    // The next event; false when SDL can give none.
    bool NextEvent(SDL_Event* event);
    void SetState(State state);
    // Joins the thread once it has ended, or lets it go once parked.
    void EndThread();

    enum : Sint32 { kPresent = 1, kStop = 2 };
    std::thread m_thread;
    SDL_Window* m_window { nullptr };
    Uint32 m_event { 0 };
    std::atomic<bool> m_dirty { false };
    std::atomic<unsigned> m_frames { 0 };
    ScreenPresenter m_presenter; // used on the SDL thread
    SDL_Surface* m_target { nullptr }; // the window surface last drawn on
    std::array<SDL_Rect, window::detail::DamageList::kMaxAreas> m_rects {};
    // Set before the loop, on the SDL thread: the loop waits itself, on our
    // pushes and on the X connection when there is one.
    bool m_ownWait { false };
    Display* m_x11 { nullptr };
    int m_wake { -1 }; // counts our pushes
    // The SDL thread's own: its phase, and its promise while opening.
    Phase m_phase { Phase::Opening };
    std::promise<std::string>* m_opened { nullptr };
    std::mutex m_stateMutex;
    std::condition_variable m_stateChanged;
    State m_state { State::Running };
};

// The output on whose thread this is.
thread_local SdlOutput* t_output = nullptr;
// SDL's X connections died: SDL cannot be ended or used again in this process.
std::atomic<bool> g_xLost { false };

// Xlib's own handler exits, from whichever thread met the loss, with the
// program's other threads running under the static destructors. An I/O
// error handler must not return (Xlib exits then): the output's thread
// reports the loss and waits for good.
extern "C" int OnXIoError(Display* display)
{
    g_xLost = true;
    if (SdlOutput* output = t_output)
        output->Lost(DisplayString(display));
    return 0; // not reached: no other thread calls Xlib
}

// Xlib's own handler exits on a refused request too; it is no reason to end.
extern "C" int OnXError(Display* display, XErrorEvent* error)
{
    Trace("DISPLAY : X error %d of request %d.%d on %s\r\n", error->error_code, error->request_code, error->minor_code,
        DisplayString(display));
    return 0;
}

SdlOutput::SdlOutput()
    : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

bool SdlOutput::Open(std::string* error)
{
    if (m_wake < 0) {
        *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    std::promise<std::string> opened;
    auto result = opened.get_future();
    m_thread = std::thread([this, promise = std::move(opened)]() mutable {
        Run(std::move(promise));
        SetState(State::Ended);
    });
    *error = result.get();
    if (!error->empty()) {
        EndThread();
        return false;
    }
    ScreenChanged(); // the first frame
    return true;
}

SdlOutput::~SdlOutput()
{
    if (m_thread.joinable()) {
        Push(kStop);
        EndThread();
    }
    if (m_wake >= 0)
        close(m_wake);
}

void SdlOutput::SetState(State state)
{
    // Notified under the lock: once the owner sees the state, it may destroy us.
    std::lock_guard lock(m_stateMutex);
    m_state = state;
    m_stateChanged.notify_all();
}

void SdlOutput::EndThread()
{
    std::unique_lock lock(m_stateMutex);
    m_stateChanged.wait(lock, [&] { return m_state != State::Running; });
    const bool parked = m_state == State::Parked;
    lock.unlock();
    if (parked)
        m_thread.detach();
    else
        m_thread.join();
}

void SdlOutput::Lost(const char* display)
{
    const std::string name = display;
    if (m_phase == Phase::Opening) {
        std::promise<std::string>* opened = m_opened; // in Run's frame, which never ends now
        SetState(State::Parked);
        opened->set_value("lost the X display " + name);
    } else {
        Trace("DISPLAY : lost the X display %s\r\n", name.c_str());
        if (m_phase == Phase::Showing)
            RequestClose(); // as closing the window does
        SetState(State::Parked); // the last use of this output
    }
    for (;;)
        pause();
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
    [[maybe_unused]] auto written = eventfd_write(m_wake, 1);
}

bool SdlOutput::NextEvent(SDL_Event* event)
{
    if (!m_ownWait)
        return SDL_WaitEvent(event) == 1;
    for (;;) {
        // Not SDL_PollEvent: it stops at a sentinel of its own and can say
        // "none" while an event pushed before the last wake-up still waits
        // behind it.
        SDL_PumpEvents();
        const int got = SDL_PeepEvents(event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        if (got < 0)
            return false;
        if (got > 0) {
            if (event->type == SDL_POLLSENTINEL)
                continue;
            return true;
        }
        // Our requests out, and what came in since the pump.
        if (m_x11 && XPending(m_x11) > 0)
            continue;
        // A push after the peek has written the counter since.
        pollfd fds[2] = { { m_wake, POLLIN, 0 }, { m_x11 ? ConnectionNumber(m_x11) : -1, POLLIN, 0 } };
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return false;
        eventfd_t pushes = 0;
        [[maybe_unused]] auto drained = eventfd_read(m_wake, &pushes);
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
    if (g_xLost) {
        opened.set_value("the X display was lost");
        return;
    }
    t_output = this;
    m_opened = &opened;
    XSetIOErrorHandler(OnXIoError); // before SDL connects: SDL chains to what it finds
    XSetErrorHandler(OnXError);
    const auto fail = [&](std::string why) {
        m_phase = Phase::Ending;
        opened.set_value(std::move(why));
        SDL_Quit(); // hints and half-made subsystems
    };
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail(SDL_GetError());
    if (const char* unseen = UnseenDriver())
        return fail(std::string("only SDL's ") + unseen + " driver, which shows nothing");
    m_event = SDL_RegisterEvents(1);
    m_window = SDL_CreateWindow("VELKA", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, 0);
    if (!m_window || m_event == static_cast<Uint32>(-1))
        return fail(SDL_GetError());
    const char* driver = SDL_GetCurrentVideoDriver();
    m_ownWait = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11) {
        m_x11 = info.info.x11.display;
        m_ownWait = true;
    }
    m_phase = Phase::Showing;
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
    m_phase = Phase::Ending;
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
