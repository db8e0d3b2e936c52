/*
 * Turns a band and a station value into ASCII digits in a zeroed local buffer, then widens them
 * into the caller's UTF-16 text. In both formatters the end pointer starts at the buffer's
 * beginning and moves only when a band matches, so an unknown band yields an empty text by the
 * same path.
 */
#include "CECommonFiles/Decode/FormatFrequency.h"

#include <charconv>
#include <cstring>

namespace {

constexpr int kBandFm1 = 2;
constexpr int kBandFm2 = 3;
constexpr int kBandAm = 4;
constexpr double kFmBase = 875.0; // tenths of MHz
constexpr int kAmBase = 531; // kHz
constexpr int kAmStep = 9;
constexpr int kBandAmK7Early = 1;
constexpr unsigned kAmK7EarlyStep = 9; // eighths of the step
constexpr unsigned kAmK7EarlyDivisor = 8;

using Digits = char[kFrequencyTextLength];

char* FmDigits(Digits& digits, unsigned station)
{
    // Station 16 gives (16 + 875.0) / 10.0, the text "89.1".
    return std::to_chars(digits, digits + sizeof digits - 1, (station + kFmBase) / 10.0, std::chars_format::fixed, 1)
        .ptr;
}

// The digits as UTF-16 into a text that may be unaligned.
void WriteText(const Digits& digits, const char* end, char16_t* text)
{
    char16_t wide[kFrequencyTextLength] {};
    for (int i = 0; digits + i < end; ++i)
        wide[i] = static_cast<char16_t>(digits[i]);
    // Copies all 16 units whatever the length, so the zeros behind the digits terminate the text
    // and overwrite its old contents.
    std::memcpy(text, wide, sizeof wide);
}

}

void FormatFrequency(int band, unsigned value, char16_t* text)
{
    Digits digits {};
    char* end = digits;
    const unsigned station = value & 0xFF;
    if (band == kBandFm1 || band == kBandFm2)
        end = FmDigits(digits, station);
    else if (band == kBandAm)
        end = std::to_chars(digits, digits + sizeof digits - 1, static_cast<int>(station) * kAmStep + kAmBase).ptr;
    WriteText(digits, end, text);
}

void FormatFrequencyK7Early(int band, BYTE b1, BYTE b2, char16_t* text)
{
    Digits digits {};
    char* end = digits;
    if (band == kBandFm1 || band == kBandFm2) {
        end = FmDigits(digits, b1);
    } else if (band == kBandAmK7Early) {
        // Bytes 0x12 and 0x34 give 0x123, which is 291; 291 * 9 / 8 is 327 after truncation, and
        // the text reads "858".
        const unsigned value = (static_cast<unsigned>(b1) << 4) | (b2 >> 4);
        end = std::to_chars(digits, digits + sizeof digits - 1, value * kAmK7EarlyStep / kAmK7EarlyDivisor + kAmBase)
                  .ptr;
    }
    WriteText(digits, end, text);
}
