// Kernel objects: events, threads, waits, ticks, critical sections.
//
// Every waitable object is backed by a file descriptor, so one poll() can wait
// on events, thread ends and serial ports together (a port is signalled while
// input is readable). Handles are small generation-checked numbers: a stale or
// twice-closed handle fails cleanly instead of touching freed memory.
#pragma once

#include "platform/Types.h"

#include <mutex>

// Last error of the calling thread (set by every failing platform call).
DWORD GetLastError();
void SetLastError(DWORD error);

// Events. Manual-reset events stay signalled until reset; auto-reset events
// release one waiter and reset themselves.
HANDLE CreateEventW(void* security, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
BOOL CloseHandle(HANDLE handle);

// Waits on CLOCK_MONOTONIC; EINTR is retried. waitAll is not supported.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Threads. A thread handle is signalled once the thread has ended.
using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);
HANDLE CreateThread(
    void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// Priorities are recorded only: Linux needs privileges for real-time classes.
BOOL CeSetThreadPriority(HANDLE thread, int priority);
int CeGetThreadPriority(HANDLE thread);
HANDLE GetCurrentThread();
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);

// Milliseconds since an arbitrary start, wrapping at 2^32 like the unit's counter.
DWORD GetTickCount();
void Sleep(DWORD milliseconds);

// Recursive, like the original critical sections.
struct CRITICAL_SECTION {
    std::recursive_mutex mutex;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);

namespace platform {

// The descriptor that polls readable while the object is signalled, or -1.
// For layers that wait in their own poll loop (a window system's queue).
int WaitDescriptor(HANDLE handle);

namespace test {
// Makes GetTickCount return `start` now, counting on from there (wrap tests).
void SetTickCountNow(DWORD start);
// The next `count` CreateThread calls fail with ERROR_NOT_ENOUGH_MEMORY.
void FailThreadCreation(int count);
// The next `count` CreateEventW calls fail with ERROR_NOT_ENOUGH_MEMORY.
void FailEventCreation(int count);
// Handles alive now; a test compares it before and after to find leaks.
std::size_t LiveHandleCount();
}

}
