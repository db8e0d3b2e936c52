/*
 * Expands run-length coded bytes in one forward pass, copying literal stretches whole and
 * unfolding the sequences that '~' opens. Reading ends at the declared or the received length,
 * whichever comes first, and writing at the output limit. The bytes 'A', '~', 'B', 3 come out as
 * "ABBB".
 */
#include "CECommonFiles/Decode/RunLength.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr BYTE kEscape = '~';
}

int DecodeRunLength(const BYTE* input, int inputLength, int available, BYTE* output, int outputLimit)
{
    // Positions 0..inputLength as the module counts them, but only those that came.
    const int last = std::min(inputLength, available - 1);
    int written = 0;
    // With nothing available last is -1, so no byte is read and the result is 0.
    for (int i = 0; i <= last && written < outputLimit; ++i) {
        const BYTE b = input[i];
        if (b != kEscape) {
            // A stretch of literal bytes up to the next '~', copied at once.
            const auto* escape
                = static_cast<const BYTE*>(std::memchr(input + i, kEscape, static_cast<std::size_t>(last - i + 1)));
            const int end = escape ? static_cast<int>(escape - input) : last + 1;
            const int count = std::min(end - i, outputLimit - written);
            std::memcpy(output + written, input + i, static_cast<std::size_t>(count));
            written += count;
            // The loop's own increment then lands on the '~' or past the last byte.
            i = end - 1;
            continue;
        }
        if (i + 1 > last)
            break;
        const BYTE c = input[i + 1];
        if (c == kEscape) {
            output[written++] = kEscape;
            ++i;
            continue;
        }
        // A run cut off before its count is dropped.
        if (i + 2 > last)
            break;
        const int repeat = std::min<int>(input[i + 2], outputLimit - written);
        std::memset(output + written, c, static_cast<std::size_t>(repeat));
        written += repeat;
        i += 2;
    }
    return written;
}
