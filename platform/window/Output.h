// An output of the composed screen (the SDL window, or the headless back-end's
// kept screen). The display service makes one; the window system tells it
// when the screen changed.
#pragma once

#include "platform/graphics/Surface.h"

#include <memory>
#include <string>

namespace platform::display {

class Output {
public:
    virtual ~Output() = default;
    // Any thread; cheap: the output recomposes on its own thread.
    virtual void ScreenChanged() = 0;
    // Number of frames shown so far (tests wait for the next one).
    virtual unsigned FramesShown() const = 0;
    // Puts a left-button or quit event into the output's own event queue, as
    // if the user had done it (tests).
    virtual void InjectButton(int x, int y, bool down) = 0;
    virtual void InjectQuit() = 0;
    // Whether it has presented a frame while the program's main window was
    // visible: until then a display lost is one lost while opening.
    virtual bool Shown() const { return true; }
};

// From the output's thread: the display is lost before the program's window
// was shown (`why` as an open's error). The service goes on headless.
void OutputLost(const std::string& why);

// Null with `error` set when there is no display to open (or no SDL in this build).
std::unique_ptr<Output> CreateSdlOutput(std::string* error);
// Presents on the calling thread; its Inject calls do nothing.
std::unique_ptr<Output> CreateHeadlessOutput();

}
