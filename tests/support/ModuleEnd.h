// The module's end of a link: a pseudo-terminal that is "COM<n>:", and a
// reader thread that unframes what the host sends (with arrival times).
#pragma once

#include "CECommonFiles/Async/Async.h"
#include "platform/serial/Pty.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WireFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace velka::test {

using Clock = std::chrono::steady_clock;

class ModuleEnd {
public:
    struct Frame {
        Bytes payload;
        Clock::time_point time;
        WORD id() const { return payload.size() >= 2 ? static_cast<WORD>(payload[0] | (payload[1] << 8)) : 0; }
    };

    explicit ModuleEnd(int port)
    {
        EXPECT_TRUE(m_pty.IsOpen()) << "no pseudo-terminal: error " << m_pty.OpenError();
        m_port.emplace("VELKA_COM" + std::to_string(port), m_pty.SlavePath());
        m_reader = std::thread([this] { ReadLoop(); });
    }
    // The pseudo-terminal at the symbolic link `link` instead (gone with this
    // object), for a port whose path stays while its device changes.
    explicit ModuleEnd(const std::string& link)
    {
        EXPECT_TRUE(m_pty.IsOpen()) << "no pseudo-terminal: error " << m_pty.OpenError();
        EXPECT_TRUE(m_pty.CreateSymlink(link));
        m_reader = std::thread([this] { ReadLoop(); });
    }
    ~ModuleEnd()
    {
        m_stop = true;
        m_reader.join();
        m_port.reset();
    }
    ModuleEnd(const ModuleEnd&) = delete;
    ModuleEnd& operator=(const ModuleEnd&) = delete;

    platform::PtyPair& pty() { return m_pty; }

    bool Send(WORD id, const Bytes& data) { return m_pty.Write(FrameMessage(id, data)); }
    bool SendRaw(const Bytes& bytes) { return m_pty.Write(bytes); }

    // Waits until `count` good frames came (or the time-out); returns all.
    std::vector<Frame> WaitFrames(std::size_t count, int timeoutMs)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait_until(
            lock, CaseDeadline(std::chrono::milliseconds(timeoutMs)), [&] { return m_frames.size() >= count; });
        return m_frames;
    }
    // Waits until `count` frames with this id came (the first by default).
    bool WaitFor(WORD id, int timeoutMs, int count = 1)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, CaseDeadline(std::chrono::milliseconds(timeoutMs)), [&] {
            return std::count_if(m_frames.begin(), m_frames.end(), [id](const Frame& f) { return f.id() == id; })
                >= count;
        });
    }
    std::vector<Frame> Frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }
    // Every byte the library wrote, as it came.
    Bytes Raw()
    {
        std::lock_guard lock(m_mutex);
        return m_raw;
    }
    int BadFrames() const { return m_bad.load(); }
    void Clear()
    {
        std::lock_guard lock(m_mutex);
        m_frames.clear();
        m_raw.clear();
    }

private:
    void ReadLoop()
    {
        auto codec = std::make_unique<CAsync>(1);
        BYTE chunk[4096];
        while (!m_stop) {
            const long count = m_pty.Read(chunk, sizeof chunk, 20);
            if (count <= 0)
                continue;
            const auto now = Clock::now();
            {
                std::lock_guard lock(m_mutex);
                m_raw.insert(m_raw.end(), chunk, chunk + count);
            }
            codec->PutBytes(chunk, static_cast<int>(count), [&](int result) {
                if (result == CAsyncCore::kFrameGood) {
                    int length = 0;
                    const BYTE* payload = codec->GetRxFrame(&length);
                    std::lock_guard lock(m_mutex);
                    m_frames.push_back({ Bytes(payload, payload + length), now });
                    m_changed.notify_all();
                } else {
                    ++m_bad;
                }
                codec->ClearRx();
            });
        }
    }

    std::optional<ScopedEnv> m_port; // "COM<n>:" while the object lives
    platform::PtyPair m_pty;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_bad { 0 };
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Frame> m_frames;
    Bytes m_raw;
    std::thread m_reader;
};

// The ids of the first `count` frames.
inline std::vector<WORD> FrameIds(const std::vector<ModuleEnd::Frame>& frames, std::size_t count)
{
    std::vector<WORD> ids;
    for (std::size_t i = 0; i < std::min(count, frames.size()); ++i)
        ids.push_back(frames[i].id());
    return ids;
}

}
