// Records every text call and every line, so tests can check what was
// written or drawn where without reading pixels.
#pragma once

#include "platform/graphics/Gdi.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::gfx {

struct TextCall {
    std::string call; // "ExtTextOut" or "DrawText"
    POINT point {}; // the reference point (DrawText: the rectangle's top-left)
    UINT options { 0 }; // ETO_ options or DT_ format
    bool hasClip { false };
    RECT clip {}; // the rectangle passed
    UINT align { 0 };
    int bkMode { 0 };
    COLORREF textColour { 0 };
    COLORREF bkColour { 0 };
    LOGFONTW fontAsked {};
    std::string faceUsed; // families that drew the glyphs, primary first, "+"-joined
    std::u16string text;
};

using TextSink = std::function<void(const TextCall&)>;
// Pass an empty function to stop recording.
void SetTextSink(TextSink sink);

// Collects the calls made while it lives.
class TextRecorder {
public:
    TextRecorder();
    ~TextRecorder();
    TextRecorder(const TextRecorder&) = delete;
    TextRecorder& operator=(const TextRecorder&) = delete;

    std::vector<TextCall> Calls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<TextCall> m_calls;
};

// One LineTo with a pen that draws: the end points (logical), the pen's width
// and colour, and the brush selected at the time.
struct LineCall {
    POINT from {};
    POINT to {};
    int width { 1 };
    COLORREF colour { 0 };
    bool dotted { false };
    bool hasBrush { false };
    COLORREF brushColour { 0 };
};

using LineSink = std::function<void(const LineCall&)>;
// Pass an empty function to stop recording.
void SetLineSink(LineSink sink);

// Collects the lines drawn while it lives.
class LineRecorder {
public:
    LineRecorder();
    ~LineRecorder();
    LineRecorder(const LineRecorder&) = delete;
    LineRecorder& operator=(const LineRecorder&) = delete;

    std::vector<LineCall> Calls() const;

private:
    mutable std::mutex m_mutex;
    std::vector<LineCall> m_calls;
};

}
