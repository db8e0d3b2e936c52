// The screen: visible top-level windows composed in Z order onto 800x480 over
// a plain background, and the outputs that show it.
//
//   VELKA_DISPLAY=headless (default)  keeps the screen composed in memory,
//                                     updating what each change touched;
//                                     snapshots from `velka-display snapshot`
//                                     or SIGUSR1
//   VELKA_DISPLAY=sdl                 an 800x480 SDL window, updated after each
//                                     paint; without a display it falls back
//                                     to headless
//   VELKA_SNAPSHOT=<folder>           where snapshots go (default: working folder)
//
// Either way a control socket takes touches and snapshot requests (see
// ControlProtocol.h) and SIGTERM/SIGINT post WM_CLOSE to the main window.
#pragma once

#include "platform/graphics/Surface.h"
#include "platform/window/Window.h"

#include <string>

namespace platform::display {

inline constexpr int kWidth = 800;
inline constexpr int kHeight = 480;
// What the screen shows where no window is.
inline constexpr gfx::Pixel kBackground = 0x000000;

enum class Backend { None, Headless, Sdl };

struct Options {
    // Empty: VELKA_DISPLAY decides.
    std::string backend;
    bool control_socket { true };
    bool close_signals { true };
};

// Starts the output, the control socket and the signal handling once; a
// second call does nothing and returns the running back-end.
Backend Start(const Options& options = Options {});
void Stop();
Backend Active();

// WM_CLOSE to the main window; without one, a quit for the thread that
// started the display (as its own PostQuitMessage: the next loop there ends).
// What SIGTERM, SIGINT and closing the SDL window do.
void RequestClose();
// Frames the output has presented (headless: composed into its kept screen).
unsigned FramesShown();

namespace test {
// Events put into the live output's queue as if the user made them;
// false without a live output.
bool InjectButton(POINT screen, bool down);
bool InjectQuit();
// The live output has shown the main window (`list` says "ok sdl").
bool Shown();
}

// The screen as the windows show it now.
gfx::Surface ComposeScreen();

// Writes the composed screen as an RGB PNG. An empty name picks
// "velka-<pid>-<n>.png"; a relative name goes into $VELKA_SNAPSHOT (or the
// working folder). Returns the path written, or empty with `error` set.
std::string Snapshot(const std::string& file, std::string* error);

// A press or release at a screen point, as the touch screen reports it. The
// press goes to the topmost window under the point (as WM_LBUTTONDOWN in its
// client coordinates); the release to the window that took the press.
// Returns the window reached, or null.
HWND Touch(POINT screen, bool down, POINT* client = nullptr);

// PNG files of 0x00RRGGBB surfaces (RGB, 8 bits a channel).
bool WritePng(const gfx::Surface& surface, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, gfx::Surface* surface);

// The folder of the control sockets ($XDG_RUNTIME_DIR/velka, else
// <temp>/velka-<uid>), and this process's socket in it.
std::string SocketDirectory();
std::string SocketPath(int pid);
// The process of a socket named as SocketPath names it, else 0.
int SocketPid(const std::string& path);

// Client side of the control socket, for tools: sends one command line and
// collects the answer lines up to and including "ok..." or "error...".
// Connecting and the answer each wait ControlAnswerLimitMs(line) at most; a
// program that takes longer is stopped or hung, and `unanswered` says so.
bool SendControlCommand(const std::string& socketPath, const std::string& line, std::vector<std::string>* answer,
    std::string* error, bool* unanswered = nullptr);
// A running program takes a command and answers it within this much; a
// touch that holds answers after its hold.
inline constexpr int kControlAnswerMs = 5000;
int ControlAnswerLimitMs(const std::string& line);
// Sockets in SocketDirectory() whose process is alive, newest first.
std::vector<std::string> LiveSockets();
// Removes the sockets in SocketDirectory() that ended processes left behind
// (their process gone and nothing listening); a live process's socket is
// never touched. Returns how many went. Start does it before it listens.
int RemoveStaleSockets();

}
