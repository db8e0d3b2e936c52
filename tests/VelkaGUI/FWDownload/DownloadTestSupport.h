// The 0xF082 download's transmitter on a stand-in port: the receiver's
// writes are recorded and answered by a script, one action per packet
// transmission, and every status, progress and packet lands in one log.
#pragma once

#include "VelkaGUI/FWDownload/Downloader/FWDownloadReceiver.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velka::download::test {

using Bytes = std::vector<BYTE>;
using Clock = std::chrono::steady_clock;

// An image of 8 data packets, the last of 208 bytes.
inline constexpr std::size_t kImageSize = 2000;

// What the module and the world do when one packet transmission is complete.
enum class Act {
    Ack, // 'U' at once
    None, // nothing: the wait times out
    Later, // 'U' when the next transmission begins (late for this wait)
    Stop, // a stop request arrives
    Shrink, // the image loses its second half
    Grow, // the image gets 10 more bytes
    Remove, // the image is deleted
};

// One log: "S<text>", "P<percent>", "W<kind>" (E enter, H header, D data, N end),
// "C" close.
class EventLog : public IDownloadStatusSink {
public:
    BOOL PostStatusText(LPCWSTR text) override
    {
        Add("S" + platform::Utf16ToUtf8(text));
        return TRUE;
    }
    BOOL PostProgress(BYTE percent) override
    {
        Add("P" + std::to_string(percent));
        return TRUE;
    }
    int GetPort() const override { return 4; }
    void OnTransmitterStarted() override { Add("T"); }

    void Add(const std::string& entry)
    {
        {
            std::lock_guard lock(m_mutex);
            m_entries.push_back(entry);
        }
        m_changed.notify_all();
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }
    // Entries starting with `prefix`, without it.
    std::vector<std::string> Only(char prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& e : Entries())
            if (!e.empty() && e[0] == prefix)
                out.push_back(e.substr(1));
        return out;
    }
    std::string Wire() const
    {
        std::string out;
        for (const std::string& kind : Only('W'))
            out += kind;
        return out;
    }
    bool WaitFor(const std::string& entry)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, velka::test::CaseDeadline(velka::test::CaseBudgetLeft()),
            [&] { return std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end(); });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_entries;
};

// An image in a folder of the test's own.
class ImageFile {
public:
    explicit ImageFile(std::size_t size, const std::string& name = "VK-01-image.bin")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterised test's name holds a '/': one folder, not two.
        std::string leaf = "velkagui-dl-" + std::to_string(getpid()) + "-" + info->name();
        std::replace(leaf.begin(), leaf.end(), '/', '_');
        m_dir = std::filesystem::temp_directory_path() / leaf;
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_path = m_dir / name;
        Write(Pattern(size));
    }
    ~ImageFile() { std::filesystem::remove_all(m_dir); }

    static Bytes Pattern(std::size_t size)
    {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<BYTE>(i * 7 + 3);
        return bytes;
    }
    void Write(const Bytes& bytes) const
    {
        std::ofstream(m_path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes Read() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::u16string Path() const { return platform::Utf8ToUtf16(m_path.string()); }
    const std::filesystem::path& NativePath() const { return m_path; }
    const std::filesystem::path& Dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};

// The receiver with its port replaced by the script.
class ScriptedReceiver final : public CFWDownloadReceiver {
public:
    ScriptedReceiver(EventLog& log, const ImageFile& image, std::vector<Act> script)
        : CFWDownloadReceiver(&log, 4, 115200, image.Path().c_str())
        , m_log(log)
        , m_image(image)
        , m_script(std::move(script))
    {
        SetPortOpen(true);
    }
    ~ScriptedReceiver() override
    {
        if (m_stopper.joinable())
            m_stopper.join();
        OnClose();
    }

    // As the reading thread does once the port is open.
    BOOL Begin()
    {
        const BOOL opened = OnOpen();
        m_begun = true;
        return opened;
    }
    // Waits for the transmitter to end, then closes as the reading thread would.
    void Finish()
    {
        velka::test::WaitUntil(
            [&] { return IsFinished() != FALSE; }, velka::test::CaseBudgetLeft(), std::chrono::milliseconds(1));
        if (m_stopper.joinable())
            m_stopper.join();
        OnClose();
    }

    LONG Write(const void* data, DWORD length, DWORD* written, LPOVERLAPPED, DWORD) override
    {
        if (written)
            *written = length;
        const auto* bytes = static_cast<const BYTE*>(data);
        if (m_writes++ == 0) {
            m_log.Add(std::string("W") + (length == 7 && bytes[0] == 0x82 ? "E" : "?"));
            return 0;
        }
        if (m_body.empty()) { // the body: a 'U' held back for this moment goes first
            m_body.assign(bytes, bytes + length);
            if (m_heldAck) {
                m_heldAck = false;
                Ack();
            }
            return 0;
        }
        m_log.Add(std::string("W") + Kind(m_body));
        m_body.clear();
        const Act act = m_transmission < m_script.size() ? m_script[m_transmission] : Act::Ack;
        ++m_transmission;
        Perform(act);
        return 0;
    }

    std::size_t Transmissions() const { return m_transmission; }

private:
    static char Kind(const Bytes& body)
    {
        if (body.size() == 6)
            return 'H';
        if (body.size() == 5 && body[1] == 0x01 && body.size() == 5)
            return 'N'; // the tests' data packets carry 2 bytes or more
        return 'D';
    }
    void Ack()
    {
        const BYTE u = 'U';
        OnReceive(&u, 1);
    }
    void Perform(Act act)
    {
        switch (act) {
        case Act::Ack:
            Ack();
            break;
        case Act::None:
            break;
        case Act::Later:
            m_heldAck = true;
            break;
        case Act::Stop:
            // As the reading thread would: never before the transmitter's
            // start has returned (its thread handle is published then).
            m_stopper = std::thread([this] {
                while (!m_begun)
                    Sleep(1);
                OnClose();
            });
            break;
        case Act::Shrink: {
            Bytes bytes = m_image.Read();
            bytes.resize(bytes.size() / 2);
            m_image.Write(bytes);
            Ack();
            break;
        }
        case Act::Grow: {
            Bytes bytes = m_image.Read();
            bytes.resize(bytes.size() + 10, 0xAA);
            m_image.Write(bytes);
            Ack();
            break;
        }
        case Act::Remove:
            std::filesystem::remove(m_image.NativePath());
            Ack();
            break;
        }
    }

    EventLog& m_log;
    const ImageFile& m_image;
    std::vector<Act> m_script;
    std::size_t m_writes { 0 };
    std::size_t m_transmission { 0 };
    Bytes m_body;
    bool m_heldAck { false };
    std::thread m_stopper;
    std::atomic<bool> m_begun { false };
};

}
