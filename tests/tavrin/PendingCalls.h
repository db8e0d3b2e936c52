// What the data handlers asked of the display operations, broadcasts and key
// handlers, in order ("ShowFull", "UpdateAutoHideForMode 16",
// "BroadcastAuxOnOff 0"). Until those arrive, their stand-ins report here;
// every check of such a call goes through this one class.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

extern std::function<void(const char* name, int value)> g_PendingDisplayCallHook;

namespace velka::test {

class DisplayCallLog {
public:
    DisplayCallLog()
    {
        g_PendingDisplayCallHook = [this](const char* name, int value) {
            std::lock_guard lock(m_mutex);
            m_calls.push_back(value == kNoValue ? std::string(name) : std::string(name) + " " + std::to_string(value));
        };
    }
    ~DisplayCallLog() { g_PendingDisplayCallHook = nullptr; }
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

    // The value a call without an argument of its own reports.
    static constexpr int kNoValue = -1;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

}
