// A ring queue of fixed-size entries, allocated once: no allocation on Push
// or Pop. Empty when front == rear, full when (rear + 1) % capacity == front,
// so it holds at most capacity - 1 entries.
//
// An entry type has a byte array `Data` and an int `Length`; it may cap the
// bytes kept below its array with `static constexpr int kLongestKept`.
//
// The full-queue rule is the user's: the K5 libraries drop the oldest entry
// (the newest key or request wins), VelkaGUI's transmit queue refuses the new
// one. Dropping happens under the lock, so a consumer popping meanwhile can
// never make one push cost two entries.
#pragma once

#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>

enum class EQueueFull {
    DropOldest, // trace, drop the oldest entry, store the new one (Push TRUE)
    Refuse, // trace, keep the queue as it is (Push FALSE)
};

template <class Entry, EQueueFull FullRule>
class CCmnQueue {
public:
    static constexpr int kNameLength = 50;
    static constexpr int kLongestKept = [] {
        if constexpr (requires { Entry::kLongestKept; })
            return static_cast<int>(Entry::kLongestKept);
        else
            return static_cast<int>(sizeof(Entry::Data));
    }();
    static_assert(kLongestKept > 0 && kLongestKept <= static_cast<int>(sizeof(Entry::Data)));

    explicit CCmnQueue(int capacity, std::u16string_view name = u"CMN_Q")
    {
        const std::size_t count = std::min<std::size_t>(name.size(), kNameLength - 1);
        std::copy_n(name.begin(), count, m_name);
        Create(capacity);
    }
    virtual ~CCmnQueue() { Release(); }
    CCmnQueue(const CCmnQueue&) = delete;
    CCmnQueue& operator=(const CCmnQueue&) = delete;

    // FALSE when the entries could not be had; such a queue refuses every
    // Push and Pop.
    BOOL Create(int capacity)
    {
        std::lock_guard lock(m_lock);
        m_entries.reset();
        m_capacity = 0;
        if (capacity > 0)
            m_entries.reset(new (std::nothrow) Entry[static_cast<std::size_t>(capacity)] {});
        if (m_entries)
            m_capacity = capacity;
        ResetLocked();
        return m_entries ? TRUE : FALSE;
    }

    void Reset()
    {
        std::lock_guard lock(m_lock);
        ResetLocked();
    }

    // Keeps at most kLongestKept bytes (a negative length counts as more).
    BOOL Push(const void* data, int length)
    {
        std::lock_guard lock(m_lock);
        if (!m_entries)
            return FALSE;
        int next = (m_rear + 1) % m_capacity;
        if (next == m_front) {
            TraceFull();
            if constexpr (FullRule == EQueueFull::Refuse)
                return FALSE;
            m_front = (m_front + 1) % m_capacity;
            --m_count;
        }
        const int kept = static_cast<unsigned>(length) >= static_cast<unsigned>(kLongestKept) ? kLongestKept : length;
        Entry& entry = m_entries[static_cast<std::size_t>(m_rear)];
        if (kept > 0)
            std::memcpy(entry.Data, data, static_cast<std::size_t>(kept));
        entry.Length = kept;
        ++m_count;
        m_rear = next;
        return TRUE;
    }

    // TRUE when an entry was taken: its bytes into `buffer` (room for
    // kLongestKept), its length into `length`.
    BOOL Pop(void* buffer, int& length)
    {
        std::lock_guard lock(m_lock);
        length = 0;
        if (!m_entries || m_front == m_rear)
            return FALSE;
        const Entry& entry = m_entries[static_cast<std::size_t>(m_front)];
        const int stored = static_cast<int>(entry.Length);
        std::memcpy(buffer, entry.Data, static_cast<std::size_t>(std::clamp(stored, 0, kLongestKept)));
        length = stored;
        --m_count;
        m_front = (m_front + 1) % m_capacity;
        return TRUE;
    }

    // A hint before Pop, read without the lock.
    BOOL IsEmpty() const { return m_count.load() <= 0 ? TRUE : FALSE; }

    BOOL Release()
    {
        std::lock_guard lock(m_lock);
        const BOOL had = m_entries ? TRUE : FALSE;
        m_entries.reset();
        m_capacity = 0;
        ResetLocked();
        return had;
    }

    void Lock() { m_lock.lock(); }
    void Unlock() { m_lock.unlock(); }

    int GetCapacity() const { return m_capacity; }
    const char16_t* GetName() const { return m_name; }

private:
    void ResetLocked()
    {
        m_front = 0;
        m_rear = 0;
        m_count = 0;
    }
    void TraceFull() const
    {
        Trace("%s : Queue Full. Front & Tmp Rear [%d] Rear [%d]\r\n", platform::Utf16ToUtf8(m_name).c_str(), m_front,
            m_rear);
    }

    char16_t m_name[kNameLength] {};
    std::unique_ptr<Entry[]> m_entries;
    int m_capacity { 0 };
    int m_front { 0 };
    int m_rear { 0 };
    std::atomic<int> m_count { 0 };
    // Re-entrant, as the unit's critical section: Lock, then Push, works.
    std::recursive_mutex m_lock;
};
