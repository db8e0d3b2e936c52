#include "platform/Sync.h"
#include "platform/KernelObject.h"
#include "platform/Trace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

thread_local DWORD t_last_error { 0 };

// Slot index in the low 16 bits (plus one, so no handle is 0), generation above.
struct HandleTable {
    struct Slot {
        std::shared_ptr<KernelObject> object;
        std::uint32_t generation { 1 };
    };
    std::mutex mutex;
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free_slots;
    std::size_t live { 0 };
};

HandleTable& table()
{
    static HandleTable* t = new HandleTable; // never destroyed: threads may outlive exit
    return *t;
}

constexpr std::uint32_t kIndexBits = 16;
constexpr std::uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr std::uint32_t kGenerationMask = 0x7FFF;

bool decode(HANDLE handle, std::uint32_t& index, std::uint32_t& generation)
{
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    if (value == 0 || value > 0xFFFFFFFFu)
        return false;
    index = static_cast<std::uint32_t>(value & kIndexMask);
    if (index == 0)
        return false;
    index -= 1;
    generation = static_cast<std::uint32_t>(value >> kIndexBits);
    return true;
}

std::int64_t MonotonicMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::atomic<std::int64_t> g_tick_offset { 0 };
std::atomic<int> g_fail_thread_creation { 0 };
std::atomic<int> g_fail_event_creation { 0 };

// Counts one planned failure down; true when this call is to fail.
bool TakeFailure(std::atomic<int>& planned)
{
    int fail = planned.load();
    while (fail > 0 && !planned.compare_exchange_weak(fail, fail - 1)) { }
    return fail > 0;
}

class EventObject final : public KernelObject {
public:
    EventObject(bool manual, bool initial)
        : m_manual(manual)
        , m_fd(eventfd(initial ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~EventObject() override
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    bool valid() const { return m_fd >= 0; }
    int WaitFd() const override { return m_fd; }
    bool OnPoll(short revents) override
    {
        if (!(revents & POLLIN))
            return false;
        bool released = m_manual;
        if (!released) {
            // Auto reset: only the waiter whose read drains the counter is released.
            std::uint64_t value = 0;
            released = read(m_fd, &value, sizeof value) == sizeof value;
        }
        if (released)
            (void)m_sets.load(std::memory_order_acquire); // what the setter wrote is visible
        return released;
    }
    bool set()
    {
        m_sets.fetch_add(1, std::memory_order_release);
        std::uint64_t one = 1;
        // EAGAIN means the counter is saturated: the event is set anyway.
        return write(m_fd, &one, sizeof one) == sizeof one || errno == EAGAIN;
    }
    bool reset()
    {
        std::uint64_t value = 0;
        return read(m_fd, &value, sizeof value) == sizeof value || errno == EAGAIN;
    }

private:
    bool m_manual;
    int m_fd;
    std::atomic<std::uint64_t> m_sets { 0 };
};

class ThreadObject final : public KernelObject {
public:
    ThreadObject()
        : m_done(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
    }
    ~ThreadObject() override
    {
        if (m_thread.joinable()) {
            // The last reference may be dropped by the thread itself.
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
        if (m_done >= 0)
            close(m_done);
    }
    int WaitFd() const override { return m_done; }
    bool OnPoll(short revents) override
    {
        if (!(revents & POLLIN))
            return false;
        // Pairs with the release store at the thread's end, so the waiter
        // sees what the thread wrote (and ThreadSanitizer knows it).
        (void)m_exitCode.load(std::memory_order_acquire);
        return true;
    }

    std::thread m_thread;
    int m_done;
    std::atomic<DWORD> m_exitCode { STILL_ACTIVE };
    std::atomic<DWORD> m_id { 0 };
    std::atomic<int> m_priority { 251 };
};

// A plain pointer (the thread's own lambda holds the reference): a
// thread_local with a destructor keeps a loaded library that made the thread
// from unloading while the thread lives.
thread_local ThreadObject* t_self = nullptr;
// The priorities of threads we did not create (main).
struct ForeignPriorities {
    std::mutex mutex;
    std::map<DWORD, int> byThread;
};

ForeignPriorities& TheForeignPriorities()
{
    static auto* priorities = new ForeignPriorities; // never destroyed: threads may outlive exit
    return *priorities;
}

}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object)
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    std::uint32_t index;
    if (!t.free_slots.empty()) {
        index = t.free_slots.back();
        t.free_slots.pop_back();
    } else {
        if (t.slots.size() >= kIndexMask) {
            t_last_error = ERROR_NOT_ENOUGH_MEMORY;
            return nullptr;
        }
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    auto& slot = t.slots[index];
    slot.object = std::move(object);
    ++t.live;
    auto value = (static_cast<std::uintptr_t>(slot.generation) << kIndexBits) | (index + 1);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    std::uint32_t index, generation;
    if (!decode(handle, index, generation))
        return nullptr;
    auto& t = table();
    std::lock_guard lock(t.mutex);
    if (index >= t.slots.size() || t.slots[index].generation != generation)
        return nullptr;
    return t.slots[index].object;
}

bool RemoveHandle(HANDLE handle)
{
    std::uint32_t index, generation;
    if (!decode(handle, index, generation))
        return false;
    std::shared_ptr<KernelObject> doomed;
    {
        auto& t = table();
        std::lock_guard lock(t.mutex);
        if (index >= t.slots.size() || t.slots[index].generation != generation || !t.slots[index].object)
            return false;
        auto& slot = t.slots[index];
        doomed = std::move(slot.object);
        slot.generation = (slot.generation % kGenerationMask) + 1;
        t.free_slots.push_back(index);
        --t.live;
    }
    return true; // `doomed` dies outside the lock: a thread object may join here
}

DWORD ErrorFromErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return ERROR_FILE_NOT_FOUND;
    case EWOULDBLOCK:
    case EBUSY:
    case EACCES:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_ERRNO_BASE | static_cast<DWORD>(error);
    }
}

int WaitDescriptor(HANDLE handle)
{
    auto object = LookupHandle(handle);
    return object ? object->WaitFd() : -1;
}

namespace test {
void SetTickCountNow(DWORD start) { g_tick_offset = static_cast<std::int64_t>(start) - MonotonicMs(); }
void FailThreadCreation(int count) { g_fail_thread_creation = count; }
void FailEventCreation(int count) { g_fail_event_creation = count; }
std::size_t LiveHandleCount()
{
    auto& t = table();
    std::lock_guard lock(t.mutex);
    return t.live;
}
}

}

using namespace platform;

DWORD GetLastError() { return t_last_error; }
void SetLastError(DWORD error) { t_last_error = error; }

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    DEBUGCHK(name == nullptr); // named events are not used by the unit's programs
    if (TakeFailure(g_fail_event_creation)) {
        t_last_error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    auto event = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
    if (!event->valid()) {
        t_last_error = ErrorFromErrno(errno);
        return nullptr;
    }
    return InsertHandle(std::move(event));
}

BOOL SetEvent(HANDLE handle)
{
    auto event = LookupHandleAs<EventObject>(handle);
    if (!event) {
        t_last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return event->set() ? TRUE : FALSE;
}

BOOL ResetEvent(HANDLE handle)
{
    auto event = LookupHandleAs<EventObject>(handle);
    if (!event) {
        t_last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return event->reset() ? TRUE : FALSE;
}

BOOL CloseHandle(HANDLE handle)
{
    if (!RemoveHandle(handle)) {
        Trace("PLATFORM : CloseHandle of a stale or unknown handle %p\r\n", handle);
        t_last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    if (count == 0 || count > 64 || handles == nullptr || waitAll) {
        t_last_error = ERROR_INVALID_PARAMETER;
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects(count);
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = LookupHandle(handles[i]);
        if (!objects[i]) {
            t_last_error = ERROR_INVALID_HANDLE;
            return WAIT_FAILED;
        }
    }
    const std::int64_t deadline = milliseconds == INFINITE ? -1 : MonotonicMs() + milliseconds;
    std::vector<pollfd> fds(count);
    for (;;) {
        for (DWORD i = 0; i < count; ++i) {
            bool live = objects[i]->waitable() && objects[i]->WaitFd() >= 0;
            fds[i] = { live ? objects[i]->WaitFd() : -1, POLLIN, 0 };
        }
        int timeout = -1;
        if (deadline >= 0)
            timeout = static_cast<int>(std::max<std::int64_t>(0, deadline - MonotonicMs()));
        int n = poll(fds.data(), count, timeout);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            t_last_error = ErrorFromErrno(errno);
            return WAIT_FAILED;
        }
        for (DWORD i = 0; i < count && n > 0; ++i) {
            if (fds[i].revents != 0 && objects[i]->OnPoll(fds[i].revents))
                return WAIT_OBJECT_0 + i;
        }
        if (deadline >= 0 && MonotonicMs() >= deadline)
            return WAIT_TIMEOUT;
    }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId)
{
    DEBUGCHK(flags == 0); // nothing creates threads suspended
    if (TakeFailure(g_fail_thread_creation)) {
        t_last_error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    if (object->m_done < 0) {
        t_last_error = ErrorFromErrno(errno);
        return nullptr;
    }
    std::mutex started_mutex;
    std::condition_variable started;
    bool has_id = false;
    try {
        object->m_thread = std::thread([object, start, parameter, &started_mutex, &started, &has_id]() mutable {
            t_self = object.get();
            {
                // Notify under the lock: the creator's stack holds `started`.
                std::lock_guard lock(started_mutex);
                object->m_id = static_cast<DWORD>(syscall(SYS_gettid));
                has_id = true;
                started.notify_one();
            }
            DWORD code = start(parameter);
            object->m_exitCode.store(code, std::memory_order_release);
            t_self = nullptr;
            // Drop this thread's reference before signalling the end, so the
            // last reference is the waiter's and its close joins us: a library
            // that made this thread may be unloaded as soon as that returns.
            std::uint64_t one = 1;
            const int done = dup(object->m_done);
            if (done < 0) { // no descriptor to spare: signal the old way
                [[maybe_unused]] auto written = write(object->m_done, &one, sizeof one);
                object.reset();
                return;
            }
            object.reset();
            [[maybe_unused]] auto written = write(done, &one, sizeof one);
            close(done);
        });
    } catch (const std::system_error&) {
        t_last_error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    {
        std::unique_lock lock(started_mutex);
        started.wait(lock, [&] { return has_id; });
    }
    if (threadId)
        *threadId = object->m_id;
    return InsertHandle(std::move(object));
}

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode)
{
    auto thread = LookupHandleAs<ThreadObject>(handle);
    if (!thread || !exitCode) {
        t_last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    *exitCode = thread->m_exitCode;
    return TRUE;
}

DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// A pseudo-handle, as on the unit: it names the caller and needs no closing.
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(~std::uintptr_t { 1 }); }

BOOL CeSetThreadPriority(HANDLE handle, int priority)
{
    if (handle == GetCurrentThread()) {
        if (t_self) {
            t_self->m_priority = priority;
        } else {
            auto& priorities = TheForeignPriorities();
            std::lock_guard lock(priorities.mutex);
            priorities.byThread[GetCurrentThreadId()] = priority;
        }
        return TRUE;
    }
    auto thread = LookupHandleAs<ThreadObject>(handle);
    if (!thread) {
        t_last_error = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    thread->m_priority = priority;
    return TRUE;
}

int CeGetThreadPriority(HANDLE handle)
{
    if (handle == GetCurrentThread()) {
        if (t_self)
            return t_self->m_priority;
        auto& priorities = TheForeignPriorities();
        std::lock_guard lock(priorities.mutex);
        auto it = priorities.byThread.find(GetCurrentThreadId());
        return it == priorities.byThread.end() ? 251 : it->second;
    }
    auto thread = LookupHandleAs<ThreadObject>(handle);
    return thread ? thread->m_priority.load() : 0x7FFFFFFF;
}

// Suspending another thread has no safe equivalent here; nothing calls it.
DWORD SuspendThread(HANDLE) { return 0; }
DWORD ResumeThread(HANDLE) { return 0; }

DWORD GetTickCount() { return static_cast<DWORD>(MonotonicMs() + g_tick_offset.load()); }

void Sleep(DWORD milliseconds)
{
    timespec deadline {};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
    if (deadline.tv_nsec >= 1000000000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) { }
}

void InitializeCriticalSection(CRITICAL_SECTION*) { }
void DeleteCriticalSection(CRITICAL_SECTION*) { }
void EnterCriticalSection(CRITICAL_SECTION* section) { section->mutex.lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->mutex.unlock(); }
