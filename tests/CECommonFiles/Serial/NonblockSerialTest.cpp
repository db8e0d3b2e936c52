#include "CECommonFiles/Serial/HDLCSerialCE.h"
#include "tests/CECommonFiles/Serial/RecordingLink.h"
#include "tests/support/CECommonFilesTestSupport.h"
#include "tests/support/PtyPort.h"
#include "tests/support/StallProbe.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using velka::test::Bytes;
using velka::test::Clock;
using velka::test::Encoded;
using velka::test::MissingPort;
using velka::test::PtyPort;
using velka::test::RecordingLink;
using velka::test::TraceRecorder;

// How long a stop took, less what a loaded machine held the process meanwhile.
// A stop that sits out the thread's retry wait instead of ending it takes most
// of the wait's 1000 ms on any machine; so the bound is half of it.
long StopMs(RecordingLink& link)
{
    velka::test::StallProbe stalls;
    const auto start = Clock::now();
    EXPECT_TRUE(link.Stop());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    return took - stalls.StalledMs();
}
constexpr long kStopBoundMs = CNonblockSerialCE::kRetryMs / 2;

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(NonblockSerial, MissingPortKeepsWaitingAndStopsAtOnce)
{
    TraceRecorder traces;
    MissingPort missing;
    RecordingLink link(velka::test::kPtyPortNumber);
    ASSERT_TRUE(link.Start());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(link.IsRunning());
    // The thread sits in its 1000 ms retry wait; the stop event ends it.
    EXPECT_LT(StopMs(link), kStopBoundMs);
    EXPECT_EQ(link.opened, 0);
    EXPECT_EQ(traces.count("SB_NB_SERIAL_CE : Nonblock serial thread is started."), 1);
    EXPECT_EQ(traces.count("SB_NB_SERIAL_CE : Nonblock serial thread is stopped."), 1);
}

class LinkOnPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(link.Start());
        ASSERT_TRUE(link.WaitUntil([&] { return link.opened == 1; }));
    }
    void Send(const Bytes& wire) { ASSERT_TRUE(port.pty().Write(wire)); }

    PtyPort port;
    RecordingLink link { port.number() };
};

TEST_F(LinkOnPty, OpensTheFixedLine)
{
    platform::PtyPair::LineSettings line;
    ASSERT_TRUE(port.pty().GetLineSettings(line));
    EXPECT_EQ(line.baud, 115200u);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_TRUE(line.raw);
    EXPECT_EQ(CSerial::CheckPort(port.number()), CSerial::EPortInUse);
    link.Stop();
    EXPECT_EQ(link.closed, 1);
    EXPECT_EQ(CSerial::CheckPort(port.number()), CSerial::EPortAvailable);
}

TEST_F(LinkOnPty, TwoFramesAndAHalfInOneChunk)
{
    const Bytes a { 0x01, 0x20, 0x33 };
    const Bytes b { 0x7E, 0x7D, 0x7F, 0x0D, 0x0A, 0x11, 0x13 };
    const Bytes c { 0x09, 0x20, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07 };
    const Bytes wireC = Encoded(c);
    const std::size_t half = wireC.size() / 2;
    Send(Join({ Encoded(a), Encoded(b), Bytes(wireC.begin(), wireC.begin() + half) }));
    ASSERT_TRUE(link.WaitUntil([&] { return link.frames.size() == 2; }));
    EXPECT_EQ(link.Get(link.frames), (std::vector<Bytes> { a, b }));

    Send(Bytes(wireC.begin() + half, wireC.end()));
    ASSERT_TRUE(link.WaitUntil([&] { return link.frames.size() == 3; }));
    EXPECT_EQ(link.Get(link.frames).back(), c);
    EXPECT_EQ(link.Get(link.checkErrors), 0);
}

TEST_F(LinkOnPty, BadCheckIsReportedAndTheNextFrameComesThrough)
{
    Bytes bad = Encoded({ 0x10, 0x20, 0x30 });
    bad[1] ^= 0x01;
    const Bytes good { 0x44, 0x55 };
    Send(Join({ bad, Encoded(good) }));
    ASSERT_TRUE(link.WaitUntil([&] { return link.frames.size() == 1; }));
    EXPECT_EQ(link.Get(link.checkErrors), 1);
    EXPECT_EQ(link.Get(link.frames).front(), good);
}

TEST_F(LinkOnPty, LoneFlagIsACheckError)
{
    Send({ 0x7E });
    ASSERT_TRUE(link.WaitUntil([&] { return link.checkErrors == 1; }));
    EXPECT_TRUE(link.Get(link.frames).empty());
}

TEST_F(LinkOnPty, OverflowIsReported)
{
    TraceRecorder traces;
    Send(Bytes(CAsync::kCapacity + 10, 0x01));
    ASSERT_TRUE(link.WaitUntil([&] { return link.overflows == 1; }));
    EXPECT_EQ(traces.count("ASYNC : Receive Buffer is full !"), 1);
}

TEST_F(LinkOnPty, SendFrameWritesOneEncodedFrame)
{
    const Bytes message { 0x7E, 0x01, 0x7D };
    EXPECT_TRUE(link.SendFrame(message.data(), static_cast<int>(message.size())));
    const Bytes expected = Encoded(message);
    EXPECT_EQ(port.pty().ReadExactly(expected.size(), 5000), expected);
    EXPECT_TRUE(port.pty().Drain().empty());
}

TEST_F(LinkOnPty, SendFrameRefusesWhatCantBeSent)
{
    TraceRecorder traces;
    const Bytes one { 1 };
    EXPECT_FALSE(link.SendFrame(nullptr, 3));
    EXPECT_FALSE(link.SendFrame(one.data(), 0));
    EXPECT_FALSE(link.SendFrame(one.data(), -1));
    const Bytes tooLong(CAsync::kCapacity / 2, 0x7E); // every byte escaped: twice the capacity
    EXPECT_FALSE(link.SendFrame(tooLong.data(), static_cast<int>(tooLong.size())));
    EXPECT_GE(traces.count("ASYNC"), 1);
    EXPECT_TRUE(port.pty().Drain().empty());
    // The transmit side is clean for the next frame.
    EXPECT_TRUE(link.SendFrame(one.data(), 1));
    EXPECT_EQ(port.pty().ReadExactly(Encoded(one).size(), 5000), Encoded(one));
}

TEST_F(LinkOnPty, SendFrameOnAClosedPortFails)
{
    link.Stop(); // the thread closes the port as it ends
    const Bytes message { 1, 2, 3 };
    EXPECT_FALSE(link.SendFrame(message.data(), 3));
    EXPECT_EQ(link.GetLastErrorCode(), ERROR_INVALID_HANDLE);
}

TEST_F(LinkOnPty, ARestartedThreadOpensAgain)
{
    ASSERT_TRUE(link.Stop());
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(link.WaitUntil([&] { return link.opened == 2; }));
    const Bytes message { 0x42 };
    Send(Encoded(message));
    ASSERT_TRUE(link.WaitUntil([&] { return link.frames.size() == 1; }));
}

TEST_F(LinkOnPty, HangUpLeavesThePollingQuiet)
{
    port.pty().Hangup();
    // The thread keeps the dead port until stop and must not spin on it:
    // its polls fall back to the 20 ms wait, so a second yields few of them.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(link.IsRunning());
    // The stop ends its polls, and the retry wait after the close at once.
    EXPECT_LT(StopMs(link), kStopBoundMs);
    EXPECT_EQ(link.closed, 1);
}

TEST(HDLCSerial, NeverStartedLinkSendsNothing)
{
    RecordingLink link(velka::test::kPtyPortNumber);
    const Bytes message { 1, 2, 3 };
    EXPECT_FALSE(link.SendFrame(message.data(), 3));
    EXPECT_FALSE(link.Stop());
}

}
