// Helpers shared by the test programs.
#pragma once

#include "platform/Sync.h"
#include "platform/Trace.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace velka::test {

// Collects traced lines while alive (and keeps them off stderr).
class TraceRecorder {
public:
    TraceRecorder();
    ~TraceRecorder();
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    std::vector<std::string> lines() const;
    // Number of recorded lines that contain `text`.
    int count(const std::string& text) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The lines of `text`, without their line ends.
std::vector<std::string> SplitLines(const std::string& text);

// A whole file as bytes (empty when it cannot be read), and a file made of
// `bytes` alone.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

// The times a thread of this process went to sleep so far (its voluntary
// context switches; -1 when there is no such thread): a thread that polls
// adds one each pass, one that sleeps until it is woken adds none.
long ThreadSleeps(DWORD thread);

// CTest ends a case at its TIMEOUT without a word and leaves what it started
// running. So the waits of a case share one budget, half the least TIMEOUT a
// test gets (VELKA_CASE_TIMEOUT, cmake/Velka.cmake): once it is spent each
// wait gets 2 s at most, and the case fails with its reasons and ends what it
// started in the other half.
// `limit`, or what is left of the running case's budget (2 s once spent)
// when that is less.
std::chrono::milliseconds CaseLimit(std::chrono::milliseconds limit);
// What is left of the running case's budget (all of it outside a case): the
// limit of a wait for a state that comes unless something is wrong, however
// long busy cores take to bring it.
std::chrono::milliseconds CaseBudgetLeft();
// The same in ms, for the waits that take an int.
inline int CaseBudgetMs() { return static_cast<int>(CaseBudgetLeft().count()); }
// A program whose cases get a longer TIMEOUT sets their budget to half of it,
// before they run (a namespace-scope initialiser). The budget it replaces.
std::chrono::seconds SetCaseBudget(std::chrono::seconds budget);

// The time `limit` from now, or the end of the running case's budget.
inline std::chrono::steady_clock::time_point CaseDeadline(std::chrono::milliseconds limit)
{
    return std::chrono::steady_clock::now() + CaseLimit(limit);
}

// Polls `done` under `mutex` every 10 ms for up to `timeoutMs`; its last answer.
template <class Predicate>
bool WaitUntil(std::mutex& mutex, Predicate&& done, int timeoutMs = 10000)
{
    const auto deadline = CaseDeadline(std::chrono::milliseconds(timeoutMs));
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (done())
                return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        Sleep(10);
    }
}

// Polls `condition` every `step` for up to `limit`; its last answer.
inline bool WaitUntil(const std::function<bool()>& condition,
    std::chrono::milliseconds limit = std::chrono::seconds(20),
    std::chrono::milliseconds step = std::chrono::milliseconds(2))
{
    const auto deadline = CaseDeadline(limit);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        Sleep(static_cast<DWORD>(step.count()));
    }
    return condition();
}

// Names a parameterised case (INSTANTIATE_TEST_SUITE_P's fourth argument)
// after its parameter: the parameter itself when it is a text, else its
// `name`. Without one the case is numbered, and CTest names it by number.
struct ParamName {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        if constexpr (std::is_convertible_v<decltype(info.param), std::string>)
            return info.param;
        else
            return info.param.name;
    }
};

// Sets an environment variable for the scope, then puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::string& value)
        : m_name(std::move(name))
    {
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        setenv(m_name.c_str(), value.c_str(), 1);
    }
    // Unsets it for the scope.
    ScopedEnv(std::string name, std::nullptr_t)
        : m_name(std::move(name))
    {
        if (const char* old = std::getenv(m_name.c_str()))
            m_old = old;
        unsetenv(m_name.c_str());
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

}
