#include "tests/support/TestSupport.h"

#include <fstream>
#include <sstream>

namespace velka::test {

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
