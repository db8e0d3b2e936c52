#include "tools/velka-sim/ModuleTexts.h"

#include <algorithm>

namespace velka::sim {

namespace {

constexpr BYTE kFirstFrame = 0x10;
constexpr BYTE kFirstConsecutive = 0x21;
constexpr int kFirstFrameBytes = 6;
constexpr int kConsecutiveBytes = 7;
constexpr BYTE kRunEscape = '~';
constexpr int kMinRun = 4; // a run costs three bytes
constexpr int kMaxRun = 255;

}

std::vector<Bytes> CanTextFrames(const Bytes& record)
{
    const std::size_t length = std::min<std::size_t>(record.size(), kMaxCanTextRecord);
    std::vector<Bytes> frames;
    Bytes first { kFirstFrame, static_cast<BYTE>(length) };
    for (std::size_t i = 0; i < kFirstFrameBytes; ++i)
        first.push_back(i < length ? record[i] : 0);
    frames.push_back(first);
    std::size_t at = kFirstFrameBytes;
    BYTE sequence = kFirstConsecutive;
    do {
        Bytes next { sequence++ };
        for (int i = 0; i < kConsecutiveBytes; ++i, ++at)
            next.push_back(at < length ? record[at] : 0);
        frames.push_back(next);
    } while (at < length);
    return frames;
}

Bytes Text422Data(const Bytes& record)
{
    Bytes data { static_cast<BYTE>(record.size() & 0xFF), static_cast<BYTE>(record.size() >> 8) };
    data.insert(data.end(), record.begin(), record.end());
    return data;
}

Bytes RunLengthEncode(const BYTE* pixels, std::size_t count, bool runs)
{
    Bytes out;
    // Room for a picture without escapes at once: a screen is many kilobytes.
    out.reserve(count);
    for (std::size_t i = 0; i < count;) {
        const BYTE value = pixels[i];
        const std::size_t longest = std::min<std::size_t>(count - i, kMaxRun);
        std::size_t run = 1;
        while (run < longest && pixels[i + run] == value)
            ++run;
        if (runs && value != kRunEscape && run >= kMinRun) {
            out.insert(out.end(), { kRunEscape, value, static_cast<BYTE>(run) });
            i += run;
            continue;
        }
        if (value == kRunEscape)
            out.push_back(kRunEscape);
        out.push_back(value);
        ++i;
    }
    return out;
}

bool PictureSegments(
    BYTE kind, const Bytes& pixels, int segments, bool runs, std::vector<Bytes>& out, std::string& error)
{
    out.clear();
    const std::size_t total = pixels.size();
    std::size_t at = 0;
    for (int s = 0; s < segments; ++s) {
        const std::size_t size = total / segments + (static_cast<std::size_t>(s) < total % segments ? 1 : 0);
        const Bytes coded = RunLengthEncode(pixels.data() + at, size, runs);
        at += size;
        if (coded.size() > size + 1 || size > kMaxSegmentPixels) {
            error = "segment " + std::to_string(s) + " needs " + std::to_string(coded.size()) + " bytes for "
                + std::to_string(size) + " pixels";
            return false;
        }
        const std::size_t check = std::min(coded.size(), size);
        Bytes data { kind, static_cast<BYTE>(size & 0xFF), static_cast<BYTE>(size >> 8),
            static_cast<BYTE>(check & 0xFF), static_cast<BYTE>(check >> 8), static_cast<BYTE>(s),
            static_cast<BYTE>(segments) };
        data.insert(data.end(), coded.begin(), coded.end());
        out.push_back(std::move(data));
    }
    return true;
}

Bytes PicturePattern(std::string_view name, BYTE value, int count)
{
    Bytes pixels;
    if (name == "gradient") {
        pixels.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            const BYTE value = static_cast<BYTE>((i % 100 + 3 * (i / 100)) & 0xFF);
            pixels.push_back(value == kRunEscape ? kRunEscape + 1 : value);
        }
    } else if (name == "solid") {
        pixels.assign(static_cast<std::size_t>(count), value);
    }
    return pixels;
}

}
