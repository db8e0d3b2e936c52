// Composing the screen, snapshots, PNG files and touches.
#include "platform/Sync.h"
#include "platform/Trace.h"
#include "platform/graphics/Gdi.h"
#include "platform/window/Display.h"
#include "platform/window/ScreenPresenter.h"
#include "platform/window/WindowState.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <png.h>

namespace platform::display {

namespace {

// Builds the screen picture from the visible windows' surfaces, saves and loads pictures as PNG,
// and turns screen touches into mouse messages. ComposeScreen draws everything afresh for a
// snapshot, while ScreenPresenter keeps its own screen and redraws only damaged areas. Both
// collect the surfaces under the window state lock, release it, then copy pixels under the drawing
// lock, holding shared ownership so that a window closed in between leaves its pixels alive. Touch
// only posts its message, so Snapshot first waits for the window threads to go idle.
struct Layer {
    std::shared_ptr<gfx::Surface> surface;
    RECT rect {};
};

// Visible top-level windows, bottom first.
std::vector<Layer> Layers()
{
    auto& s = window::detail::state();
    std::lock_guard lock(s.mutex);
    std::vector<Layer> layers;
    // The z order is stored topmost first; walking it backwards lets later layers paint over
    // earlier ones.
    for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
        auto w = window::detail::FindLocked(*it);
        if (w && w->visible && w->surface)
            layers.push_back(Layer { w->surface, w->rect });
    }
    return layers;
}

// Copies the part of `source` (placed at `at`) that falls in `area` of the screen.
void Blit(gfx::Surface& screen, const gfx::Surface& source, RECT at, const RECT& area)
{
    RECT visible = window::detail::Intersect(at, area);
    // The window rectangle may be larger than its surface, so this second cut keeps the row copy
    // from reading past the surface's pixels.
    visible
        = window::detail::Intersect(visible, RECT { at.left, at.top, at.left + source.width, at.top + source.height });
    if (window::detail::IsEmpty(visible))
        return;
    auto columns = static_cast<std::size_t>(visible.right - visible.left);
    for (LONG y = visible.top; y < visible.bottom; ++y) {
        // Screen coordinates become surface coordinates here: a window at left -20 shown from
        // screen column 0 is read from its column 20.
        const gfx::Pixel* from = source.Row(y - at.top) + (visible.left - at.left);
        std::copy_n(from, columns, screen.Row(y) + visible.left);
    }
}

std::atomic<unsigned> g_snapshot_number { 0 };
// 16,777,216 pixels, which is 48 MiB at the three bytes a pixel ReadPng asks for.
constexpr std::uint64_t kMaxReadPixels = 4096ull * 4096ull;

std::mutex g_touch_mutex;
// The window that took the last press, kept until the release; guarded by g_touch_mutex.
HWND g_captured = nullptr;

// Closes the file on early returns. WritePng clears the pointer after closing by hand, so the file
// is not closed twice.
struct PngFile {
    std::FILE* file { nullptr };
    ~PngFile()
    {
        if (file)
            std::fclose(file);
    }
};

}

gfx::Surface ComposeScreen()
{
    gfx::Surface screen(kWidth, kHeight, kBackground);
    auto layers = Layers();
    auto lock = gfx::LockDrawing(); // windows may be painting on their threads
    for (const auto& layer : layers)
        Blit(screen, *layer.surface, layer.rect, RECT { 0, 0, kWidth, kHeight });
    return screen;
}

ScreenPresenter::ScreenPresenter()
    : m_screen(kWidth, kHeight, kBackground)
{
    // The whole screen starts out damaged, so the first Present paints everything.
    m_pending.AddWhole();
    window::detail::RegisterDamageList(&m_pending);
}

// The registered list is a member of this object, so it must be unregistered before the member
// goes.
ScreenPresenter::~ScreenPresenter() { window::detail::UnregisterDamageList(&m_pending); }

void ScreenPresenter::Invalidate(const RECT& rect) { window::detail::AddDamageTo(m_pending, rect); }

void ScreenPresenter::InvalidateAll() { Invalidate(RECT { 0, 0, kWidth, kHeight }); }

std::span<const RECT> ScreenPresenter::Present()
{
    // Damage is taken before the windows are read: a change that comes later stays pending for the
    // next call, instead of being used up against an older window list.
    window::detail::TakeScreenDamage(m_pending, m_taken);
    if (m_taken.Empty())
        return {};
    m_layers.clear();
    {
        auto& s = window::detail::state();
        std::lock_guard lock(s.mutex);
        for (auto it = s.z_order.rbegin(); it != s.z_order.rend(); ++it) {
            auto w = window::detail::FindLocked(*it);
            if (w && w->visible && w->surface)
                m_layers.push_back(Layer { w->surface, w->rect });
        }
    }
    auto lock = gfx::LockDrawing(); // windows may be painting on their threads
    for (const RECT& area : m_taken.Areas()) {
        const auto columns = static_cast<std::size_t>(area.right - area.left);
        // Each area is cleared first so that places no window covers any more show the background.
        // This fill does no clipping and relies on the areas lying within the screen.
        for (LONG y = area.top; y < area.bottom; ++y)
            std::fill_n(m_screen.Row(y) + area.left, columns, kBackground);
        for (const auto& layer : m_layers)
            Blit(m_screen, *layer.surface, layer.rect, area);
    }
    m_layers.clear(); // the surfaces are not held until the next present
    // The span refers to m_taken, which the next Present fills again, so callers must use it
    // before then.
    return m_taken.Areas();
}

bool WritePng(const gfx::Surface& surface, const std::string& path, std::string* error)
{
    if (surface.Empty()) {
        *error = "empty surface";
        return false;
    }
    // The picture is written beside its destination and renamed only when complete, so a failure
    // leaves an earlier file at that path untouched.
    std::string temporary = path + ".part";
    PngFile out { std::fopen(temporary.c_str(), "wb") };
    if (!out.file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    errno = 0; // a failed write says why
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so this branch serves both failed
    // creation and any later encoding error. errno is saved before the clean-up calls can change
    // it.
    if (!info || setjmp(png_jmpbuf(png))) {
        const int why = errno;
        png_destroy_write_struct(&png, &info);
        *error = why ? std::string("PNG encoder failed: ") + std::strerror(why) : "PNG encoder failed";
        std::remove(temporary.c_str());
        return false;
    }
    png_init_io(png, out.file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.width), static_cast<png_uint_32>(surface.height), 8,
        PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<std::size_t>(surface.width) * 3);
    for (int y = 0; y < surface.height; ++y) {
        const gfx::Pixel* pixels = surface.Row(y);
        for (int x = 0; x < surface.width; ++x) {
            // A pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7; the casts
            // keep the low byte, so 0xFF8040 becomes 255, 128, 64.
            row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may fail only now, for example on a full disk, so flush and close are both
    // checked before the rename. The first error is the one reported.
    bool written = std::fflush(out.file) == 0;
    int why = errno;
    if (std::fclose(out.file) != 0 && written) {
        written = false;
        why = errno;
    }
    out.file = nullptr;
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        why = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        *error = "cannot write " + path + ": " + std::strerror(why);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, gfx::Surface* surface)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGB;
    // The header's sizes are not trusted further than a screen's worth of pixels.
    if (image.width > static_cast<png_uint_32>(gfx::kMaxSurfaceSide)
        || image.height > static_cast<png_uint_32>(gfx::kMaxSurfaceSide)
        || std::uint64_t { image.width } * image.height > kMaxReadPixels) {
        // Giving up between begin and finish leaves libpng's read state allocated;
        // png_image_finish_read frees it by itself.
        png_image_free(&image);
        return false;
    }
    std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return false;
    // The picture is built apart and moved out at the end, so the caller's surface is unchanged on
    // failure.
    gfx::Surface result(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < result.height; ++y) {
        const png_byte* row = bytes.data() + static_cast<std::size_t>(y) * image.width * 3;
        for (int x = 0; x < result.width; ++x)
            result.Row(y)[x] = (static_cast<gfx::Pixel>(row[3 * x]) << 16)
                | (static_cast<gfx::Pixel>(row[3 * x + 1]) << 8) | row[3 * x + 2];
    }
    *surface = std::move(result);
    return true;
}

namespace {

// True when every other thread that owns a visible window waits in
// GetMessage with nothing queued and nothing to paint.
bool WindowsSettledLocked(window::detail::State& s)
{
    // The calling thread is skipped because it is busy here and could never count as idle. The
    // caller must hold the state mutex.
    DWORD me = GetCurrentThreadId();
    for (HWND h : s.creation_order) {
        auto w = window::detail::FindLocked(h);
        if (!w || w->thread == me || !window::detail::EffectivelyVisibleLocked(*w))
            continue;
        const auto& q = *w->queue;
        if (!q.idle || !q.posted.empty() || !q.sent.empty() || !w->update.empty())
            return false;
    }
    return true;
}

// A snapshot taken right after a touch should show what the touch did: it
// waits (this long at most) until every thread that shows a window has
// gone idle, woken each time one does.
constexpr auto kSettleLimit = std::chrono::milliseconds(1000);

void WaitForWindowsToSettle()
{
    auto& s = window::detail::state();
    std::unique_lock lock(s.mutex);
    // The wait releases the mutex so the windows can work. Its result is ignored: after the limit
    // the snapshot is taken anyway.
    s.queue_idle.wait_for(lock, kSettleLimit, [&] { return WindowsSettledLocked(s); });
}

}

std::string Snapshot(const std::string& file, std::string* error)
{
    WaitForWindowsToSettle();
    std::filesystem::path path = file;
    if (file.empty()) {
        char name[64];
        // fetch_add returns the old value, so process 4312 names its first picture
        // velka-4312-1.png.
        std::snprintf(name, sizeof name, "velka-%u-%u.png", static_cast<unsigned>(GetCurrentProcessId()),
            g_snapshot_number.fetch_add(1) + 1);
        path = name;
    }
    // An absolute path is used as given; a relative one goes under VELKA_SNAPSHOT, or the current
    // folder when that is unset or empty.
    if (path.is_relative()) {
        const char* folder = std::getenv("VELKA_SNAPSHOT");
        path = (folder && *folder ? std::filesystem::path(folder) : std::filesystem::current_path()) / path;
    }
    if (!WritePng(ComposeScreen(), path.string(), error)) {
        Trace("DISPLAY : snapshot failed: %s\r\n", error->c_str());
        return {};
    }
    Trace("DISPLAY : snapshot %s\r\n", path.c_str());
    return path.string();
}

HWND Touch(POINT screen, bool down, POINT* client)
{
    HWND target = nullptr;
    {
        std::lock_guard lock(g_touch_mutex);
        if (down) {
            target = window::WindowFromScreenPoint(screen);
            g_captured = target;
        } else {
            // A release goes to the window that took the press, even if the finger has slid off
            // it. If that window is gone, or the press hit none, the window under the release gets
            // it.
            target = g_captured && IsWindow(g_captured) ? g_captured : window::WindowFromScreenPoint(screen);
            g_captured = nullptr;
        }
    }
    if (!target)
        return nullptr;
    // With the client area's corner at 100,50, a touch at 130,70 becomes 30,20. A captured release
    // left of or above the window gives negative values.
    POINT at = screen;
    ScreenToClient(target, &at);
    if (client)
        *client = at;
    PostMessageW(target, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, MAKELPARAM(at.x, at.y));
    return target;
}

}
