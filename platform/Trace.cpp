/*
 * Formats printf-style messages and hands each to one process-wide sink: a capture function, a
 * file, stderr or nowhere. Trace builds the text, then emit turns "\r\n" into "\n" and picks the
 * target, a capture winning over the other settings. The sink reads VELKA_TRACE on first use; the
 * setters change it later under its mutex.
 */
#include "platform/Trace.h"
#include "platform/TraceTarget.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

struct Sink {
    std::mutex mutex;
    TraceCapture capture;
    int fd { 2 };
    bool off { false };

    Sink() { configure(std::getenv("VELKA_TRACE")); }

    // Caller holds the mutex (or is the constructor).
    void configure(const char* setting)
    {
        // Descriptors up to 2 are the standard streams and stay open. Going back to 2 before the
        // open below means a failed open leaves stderr in use.
        if (fd > 2)
            close(fd);
        fd = 2;
        off = false;
        if (setting == nullptr || *setting == '\0')
            return;
        if (std::strcmp(setting, "off") == 0) {
            off = true;
            return;
        }
        int file = open(setting, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (file >= 0)
            fd = file;
        else
            std::fprintf(stderr, "VELKA_TRACE: cannot open %s: %s; tracing to stderr\n", setting, std::strerror(errno));
    }
};

Sink& sink()
{
    static Sink* s = new Sink; // never destroyed: threads may trace during exit
    return *s;
}

void emit(std::string& line)
{
    // The unit's lines end in "\r\n"; a Linux log wants "\n".
    for (std::size_t at; (at = line.find("\r\n")) != std::string::npos;)
        line.erase(at, 1);
    auto& s = sink();
    TraceCapture capture;
    {
        // The capture is copied under the lock but called after its release, so it may itself call
        // Trace without deadlocking on this non-recursive mutex.
        std::lock_guard lock(s.mutex);
        capture = s.capture;
    }
    if (capture) {
        capture(line);
        return;
    }
    if (s.off || line.empty())
        return;
    const char* data = line.data();
    std::size_t left = line.size();
    // write may take only part of the line, so the loop resumes at the first unwritten byte; an
    // interrupted call is repeated, any other failure drops the rest.
    while (left > 0) {
        ssize_t n = write(s.fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

}

void Trace(const char* format, ...)
{
    char stack[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second pass for a long text needs its own copy.
    va_copy(copy, args);
    int n = std::vsnprintf(stack, sizeof stack, format, args);
    va_end(args);
    std::string line;
    if (n < 0) {
        line = format;
    } else if (static_cast<std::size_t>(n) < sizeof stack) {
        line.assign(stack, static_cast<std::size_t>(n));
    } else {
        // For 600 characters n is 600: the string grows to 601 to hold the terminator, then
        // shrinks to 600.
        line.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, copy);
        line.resize(static_cast<std::size_t>(n));
    }
    va_end(copy);
    emit(line);
}

void SetTraceCapture(TraceCapture capture)
{
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    s.capture = std::move(capture);
}

void SetTraceDestination(const char* setting)
{
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    s.configure(setting);
}

bool TraceGoesToStderr()
{
    auto& s = sink();
    std::lock_guard lock(s.mutex);
    return !s.capture && !s.off && s.fd == 2;
}

// The file by its last component only: a build machine's folders are no
// business of the log.
void DebugCheckFailed(const char* file, int line)
{
    const char* name = file ? std::strrchr(file, '/') : nullptr;
    Trace("%s: DEBUGCHK failed in file %s at line %d \r\n", "Unknown", name ? name + 1 : file, line);
}

}
