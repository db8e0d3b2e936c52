// Senders racing the reading thread's stop and the port's close; meant for
// the ThreadSanitizer build as much as for the results.
#include "CECommonFiles/Serial/HDLCSerialCE.h"
#include "tests/CECommonFiles/Serial/RecordingLink.h"
#include "tests/support/PtyPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::PtyPort;
using velka::test::RecordingLink;

constexpr int kSenders = 3;

// Decodes everything the host writes until told to stop.
class Drain {
public:
    explicit Drain(platform::PtyPair& pty)
        : m_thread([this, &pty] {
            BYTE chunk[4096];
            while (!m_stop) {
                long n = pty.Read(chunk, sizeof chunk, 20);
                for (long i = 0; i < n; ++i)
                    Count(chunk[i]);
            }
        })
    {
    }
    // Frames on the wire are whole: no write was cut short or interleaved.
    void FinishExpectingGoodFrames(int minimum)
    {
        m_stop = true;
        m_thread.join();
        EXPECT_EQ(m_bad, 0);
        EXPECT_GE(m_good, minimum);
    }

private:
    void Count(BYTE byte)
    {
        int result = m_codec.PutByte(byte);
        if (result == CAsync::kFrameGood || result == CAsync::kFrameBad) {
            (result == CAsync::kFrameGood ? m_good : m_bad) += 1;
            m_codec.ClearRx();
        }
    }

    std::atomic<bool> m_stop { false };
    CAsync m_codec { TRUE };
    int m_good { 0 };
    int m_bad { 0 };
    std::thread m_thread;
};

TEST(SerialRace, SendFrameRacesStopAndClose)
{
    PtyPort port;
    Drain drain(port.pty());
    RecordingLink link(port.number());
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(link.Start());
        ASSERT_TRUE(link.WaitUntil([&] { return link.opened == round + 1; }));
        std::atomic<bool> closed { false };
        std::atomic<int> sentBeforeClose { 0 }, sentAfterClose { 0 };
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([&, s] {
                const Bytes message { static_cast<BYTE>(s), 0x7E, 0x7D, 0x10, 0x20 };
                for (int i = 0; i < 2000; ++i) {
                    bool wasClosed = closed;
                    if (link.SendFrame(message.data(), static_cast<int>(message.size())))
                        ++(wasClosed ? sentAfterClose : sentBeforeClose);
                    if (wasClosed && i % 50 == 0)
                        break;
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(link.Stop());
        link.Close();
        closed = true;
        for (auto& sender : senders)
            sender.join();
        EXPECT_EQ(sentAfterClose, 0);
        const Bytes after { 9 };
        EXPECT_FALSE(link.SendFrame(after.data(), 1));
    }
    drain.FinishExpectingGoodFrames(1);
}

TEST(SerialRace, WritersRaceCloseAndReopen)
{
    PtyPort port;
    Drain drain(port.pty());
    CSerial serial;
    std::atomic<bool> done { false };
    std::vector<std::thread> writers;
    for (int w = 0; w < kSenders; ++w) {
        writers.emplace_back([&] {
            const Bytes frame = velka::test::Encoded({ 0x01, 0x02, 0x03 });
            while (!done) {
                LONG result = serial.Write(frame.data(), static_cast<DWORD>(frame.size()));
                EXPECT_TRUE(result == 0 || result == ERROR_INVALID_HANDLE) << result;
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        serial.Open(port.name().c_str(), 0, 0, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(serial.Close(), 0);
    }
    done = true;
    for (auto& writer : writers)
        writer.join();
    drain.FinishExpectingGoodFrames(0);
}

}
