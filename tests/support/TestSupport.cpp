#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

namespace velka::test {

namespace {

std::atomic<std::chrono::seconds::rep> g_caseBudget { VELKA_CASE_TIMEOUT / 2 };
// What a wait still gets once the budget is spent: enough for what a
// clean-up waits for (a killed process, a socket it removes) to end.
constexpr auto kGrace = std::chrono::seconds(2);

// When the running case started (steady clock ticks); 0 between cases.
std::atomic<std::chrono::steady_clock::rep> g_caseStart { 0 };

class CaseClock : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        g_caseStart = std::chrono::steady_clock::now().time_since_epoch().count();
    }
    void OnTestEnd(const testing::TestInfo&) override { g_caseStart = 0; }
};

// Before InitGoogleTest, which keeps the listeners appended so far.
struct InstallCaseClock {
    InstallCaseClock() { testing::UnitTest::GetInstance()->listeners().Append(new CaseClock); }
} kInstallCaseClock;

}

std::chrono::seconds SetCaseBudget(std::chrono::seconds budget)
{
    return std::chrono::seconds(g_caseBudget.exchange(budget.count()));
}

std::chrono::milliseconds CaseLimit(std::chrono::milliseconds limit)
{
    const auto start = g_caseStart.load();
    if (start == 0)
        return limit;
    const auto spent = std::chrono::steady_clock::now()
        - std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(start));
    const auto left
        = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::seconds(g_caseBudget.load()) - spent);
    return std::min(limit, std::max<std::chrono::milliseconds>(left, kGrace));
}

std::chrono::milliseconds CaseBudgetLeft()
{
    return CaseLimit(std::max<std::chrono::milliseconds>(std::chrono::seconds(g_caseBudget.load()), kGrace));
}

TraceRecorder::TraceRecorder()
{
    platform::SetTraceCapture([this](std::string_view line) {
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(line);
    });
}

TraceRecorder::~TraceRecorder() { platform::SetTraceCapture({}); }

std::vector<std::string> TraceRecorder::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

int TraceRecorder::count(const std::string& text) const
{
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (auto& line : m_lines)
        n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

void TraceRecorder::clear()
{
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

long ThreadSleeps(DWORD thread)
{
    std::ifstream status("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}
