/*
 * Turns a band and a station number into display text: MHz with one decimal for the two FM bands,
 * whole kHz for AM, and an empty string for any other band.
 */
#include "CECommonFiles/K7Shared/FormatFrequency.h"

#include <charconv>
#include <cstring>

namespace {

constexpr int kBandFm1 = 2;
constexpr int kBandFm2 = 3;
constexpr int kBandAm = 4;
constexpr double kFmBase = 875.0; // tenths of MHz
constexpr int kAmBase = 531; // kHz
constexpr int kAmStep = 9;

}

void FormatFrequency(int band, unsigned value, char16_t* text)
{
    char digits[kFrequencyTextLength] {};
    char* end = digits;
    // Only the low byte counts: FM station 5 gives (5 + 875) / 10 = 88.0, AM station 1 gives 1 * 9
    // + 531 = 540.
    const unsigned station = value & 0xFF;
    if (band == kBandFm1 || band == kBandFm2)
        end = std::to_chars(digits, digits + sizeof digits - 1, (station + kFmBase) / 10.0, std::chars_format::fixed, 1)
                  .ptr;
    else if (band == kBandAm)
        end = std::to_chars(digits, digits + sizeof digits - 1, static_cast<int>(station) * kAmStep + kAmBase).ptr;

    char16_t wide[kFrequencyTextLength] {};
    for (int i = 0; digits + i < end; ++i)
        wide[i] = static_cast<char16_t>(digits[i]);
    // Copies the whole zero-padded array, so the caller's buffer must hold kFrequencyTextLength
    // units however short the text is.
    std::memcpy(text, wide, sizeof wide);
}
