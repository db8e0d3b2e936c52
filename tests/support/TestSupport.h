// Helpers shared by the test programs.
#pragma once

#include "platform/Trace.h"

#include <mutex>
#include <string>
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

}
