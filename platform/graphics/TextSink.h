// Records every text call, so tests can check what was written where without
// reading pixels.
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

}
