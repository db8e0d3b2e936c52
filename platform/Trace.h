// The debug output. VELKA_TRACE=off silences it, VELKA_TRACE=<file> appends to
// a file, otherwise lines go to stderr. Each line is one write(), so lines
// from several threads never tear; "\r\n" is written as "\n".
#pragma once

#include <functional>
#include <string_view>

namespace platform {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests capture what is traced; pass an empty function to restore the sink.
using TraceCapture = std::function<void(std::string_view line)>;
void SetTraceCapture(TraceCapture capture);

// Re-reads a VELKA_TRACE-style setting: "off", a file, or null for stderr.
void SetTraceDestination(const char* setting);

void DebugCheckFailed(const char* file, int line);

}

using platform::Trace;

// A failed check is reported and execution goes on, as on the unit.
#define DEBUGCHK(expression)                                                                                           \
    do {                                                                                                               \
        if (!(expression))                                                                                             \
            ::platform::DebugCheckFailed(__FILE__, __LINE__);                                                          \
    } while (0)
