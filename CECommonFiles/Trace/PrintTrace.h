// The bridge libraries' trace printer: wide printf into a cleared buffer of
// the family's size, then one line to the debug output. A text longer than
// the buffer is cut to it (the terminator takes the last unit).
//
//   K5 libraries                          PrintTrace<kPrintTraceBufferK5>
//   earlier K7 and SM libraries, VelkaGUI PrintTrace
#pragma once

#include <cstdarg>

inline constexpr int kPrintTraceBufferK5 = 2048;
inline constexpr int kPrintTraceBuffer = 4096;

// Conversions as platform::FormatText.
void PrintTraceV(int bufferUnits, const char16_t* format, std::va_list args);

template <int BufferUnits = kPrintTraceBuffer>
void PrintTrace(const char16_t* format, ...)
{
    static_assert(BufferUnits > 0);
    std::va_list args;
    va_start(args, format);
    PrintTraceV(BufferUnits, format, args);
    va_end(args);
}
