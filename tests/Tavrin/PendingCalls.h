// What the data handlers asked of the display operations, broadcasts and key
// handlers, in order ("ShowFull", "UpdateAutoHideForMode 16",
// "BroadcastAuxOnOff 0"), and whether the caller still held the data lock
// then; every check of such a call goes through this one class.
#pragma once

#include "CECommonFiles/App/CallObserver.h"
#include "Tavrin/DisplayData.h"
#include "Tavrin/TavrinDlg.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velka::test {

class DisplayCallLog {
public:
    DisplayCallLog()
    {
        SetCallObserver([this](const char* name, int value) {
            const bool held = m_probe && DataLockHeldByCaller();
            std::lock_guard lock(m_mutex);
            m_calls.push_back(value == kNoValue ? std::string(name) : std::string(name) + " " + std::to_string(value));
            m_underDataLock += held ? 1 : 0;
        });
    }
    ~DisplayCallLog() { SetCallObserver({}); }
    DisplayCallLog(const DisplayCallLog&) = delete;
    DisplayCallLog& operator=(const DisplayCallLog&) = delete;

    std::vector<std::string> Calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // For a test whose painter keeps the lock busy on purpose.
    void StopProbingTheDataLock() { m_probe = false; }
    // Calls made with the data lock held: a show or a broadcast must come
    // after the handler released it.
    int CallsUnderDataLock() const
    {
        std::lock_guard lock(m_mutex);
        return m_underDataLock;
    }

    // The value a call without an argument of its own reports.
    static constexpr int kNoValue = -1;

private:
    // Another thread cannot take the lock for a good while: the caller holds
    // it (a painter holds it only for moments).
    static bool DataLockHeldByCaller()
    {
        return std::async(std::launch::async, [] {
            for (int attempt = 0; attempt < 100; ++attempt) {
                std::unique_lock lock(CDisplayData::DataLock(), std::try_to_lock);
                if (lock.owns_lock())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        }).get();
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    int m_underDataLock { 0 };
    std::atomic<bool> m_probe { true };
};

}
