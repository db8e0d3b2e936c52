// The firmware download's link with a fake wire, a hand-driven clock, a sink
// that records, and a module that answers on that clock.
#pragma once

#include "Tavrin/FWDownloadForTypeA/FWDownloadStateForTypeA.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <variant>
#include <vector>

namespace velka::fwdownload::test {

using Bytes = std::vector<BYTE>;

class FakeClock final : public IFWClock {
public:
    DWORD Now() override { return now; }
    void Sleep(DWORD milliseconds) override
    {
        sleeps.push_back(milliseconds);
        now += milliseconds;
    }
    DWORD now { 0x7FFFF000u }; // wraps during a long run
    std::vector<DWORD> sleeps;
};

// What the sink saw, in order: a percent or a text.
using SinkEvent = std::variant<int, std::u16string>;

class RecordingSink final : public IFWDownloadSink {
public:
    void OnProgress(int percent) override { events.emplace_back(percent); }
    void OnMessage(LPCWSTR text) override { events.emplace_back(std::u16string(text)); }

    std::vector<int> Progress() const
    {
        std::vector<int> out;
        for (const auto& e : events)
            if (const int* p = std::get_if<int>(&e))
                out.push_back(*p);
        return out;
    }
    std::vector<std::u16string> Messages() const
    {
        std::vector<std::u16string> out;
        for (const auto& e : events)
            if (const auto* m = std::get_if<std::u16string>(&e))
                out.push_back(*m);
        return out;
    }
    std::u16string LastMessage() const
    {
        const auto messages = Messages();
        return messages.empty() ? u"" : messages.back();
    }

    std::vector<SinkEvent> events;
};

// One request as the module got it.
struct Request {
    DWORD time { 0 };
    Bytes bytes;
    int Type() const { return bytes.size() > 2 ? bytes[2] : -1; }
    int Number() const { return bytes.size() >= 5 ? bytes[3] | (bytes[4] << 8) : -1; }
};

// The real link with the port replaced: frames go to `requests`, and the
// module's policy decides each answer (payload and delay on the clock).
class WireLink final : public CFWDownloadSerial {
public:
    struct Answer {
        bool reply { true };
        DWORD delayMs { 0 };
        Bytes payload; // empty: the right acknowledgement
    };
    using Policy = std::function<Answer(const Request& request, int sendsOfThisRequest)>;
    // Makes the n-th frame's write fail (0 = none).
    int failWriteAt { 0 };
    // Called inside ResendLastPacket before the link's own work.
    std::function<void()> beforeResend;
    // Answers due at once arrive before the write returns (a quick module).
    bool answerInsideWrite { false };

    explicit WireLink(FakeClock& clock)
        : m_clock(clock)
    {
    }

    void SetPolicy(Policy policy) { m_policy = std::move(policy); }

    BOOL SendFrame(const BYTE* data, int length) override
    {
        if (failWriteAt != 0 && static_cast<int>(requests.size()) + 1 == failWriteAt)
            return FALSE;
        Request request { m_clock.now, Bytes(data, data + length) };
        requests.push_back(request);
        const int sends = ++m_sends[request.bytes];
        const Answer answer = m_policy ? m_policy(request, sends) : Answer {};
        if (answer.reply)
            m_pending.push_back(
                { m_clock.now + answer.delayMs, answer.payload.empty() ? Acknowledgement(request) : answer.payload });
        if (answerInsideWrite)
            Deliver();
        return TRUE;
    }

    int ResendLastPacket() override
    {
        if (beforeResend)
            beforeResend();
        return CFWDownloadSerial::ResendLastPacket();
    }

    // The wait on the fake clock: a millisecond at a time until an answer
    // is due (then it arrives) or the time is up.
    BOOL WaitForReply(DWORD milliseconds, HANDLE) override
    {
        for (DWORD waited = 0;; ++waited) {
            if (Deliver())
                return TRUE;
            if (waited == milliseconds)
                return FALSE;
            ++m_clock.now;
        }
    }

    // Hands the link every answer due by now, as its reading thread would;
    // true when one acknowledged.
    bool Deliver()
    {
        bool acknowledged = false;
        for (std::size_t i = 0; i < m_pending.size();) {
            if (static_cast<int>(m_clock.now - m_pending[i].due) >= 0) {
                const Bytes payload = m_pending[i].payload;
                m_pending.erase(m_pending.begin() + static_cast<std::ptrdiff_t>(i));
                acknowledged = OnReceivePacket(payload.data(), static_cast<int>(payload.size())) || acknowledged;
            } else {
                ++i;
            }
        }
        return acknowledged;
    }
    // The oldest answer not yet delivered, taken out.
    bool TakePending(Bytes& payload)
    {
        if (m_pending.empty())
            return false;
        payload = m_pending.front().payload;
        m_pending.erase(m_pending.begin());
        return true;
    }

    static Bytes Acknowledgement(const Request& request)
    {
        if (request.Type() == FW_TYPE_DATA)
            return { 0x0A, 0x20, 0x01, request.bytes[3], request.bytes[4], 0x00, 0x00 };
        return { 0x0A, 0x20, static_cast<BYTE>(request.Type()), 0x00, 0x00 };
    }

    std::vector<Request> requests;

private:
    struct Pending {
        DWORD due;
        Bytes payload;
    };
    FakeClock& m_clock;
    Policy m_policy;
    std::map<Bytes, int> m_sends;
    std::vector<Pending> m_pending;
};

// An image file in the test's own folder, and "COM<n>:" pointing nowhere so
// the link's reading thread only waits.
class ImageFolder {
public:
    ImageFolder()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised test's names hold a '/': one folder, not nested ones.
        std::string leaf = "velka-fw-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name();
        std::replace(leaf.begin(), leaf.end(), '/', '_');
        m_dir = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    ~ImageFolder() { std::filesystem::remove_all(m_dir); }

    // A file of `size` bytes (byte i = i * 7 + 3), its path.
    std::string Make(const std::string& name, std::size_t size)
    {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<BYTE>(i * 7 + 3);
        return Write(name, bytes);
    }
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        const auto path = m_dir / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    static Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    velka::test::ScopedEnv m_port { "VELKA_COM4", "/dev/velka-no-such-port" };
};

inline std::u16string Parameter(int port, const std::string& path, int blockSize)
{
    const std::string text = std::to_string(port) + "|" + path + "|" + std::to_string(blockSize);
    return std::u16string(text.begin(), text.end());
}

}
