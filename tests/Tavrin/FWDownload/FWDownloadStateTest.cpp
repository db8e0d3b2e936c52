// The download's state machine, stepped like the runner does (one step, one
// millisecond) on a hand-driven clock, over the real link with a fake wire.
#include "tests/Tavrin/FWDownload/FWTestSupport.h"
#include "tests/support/TestSupport.h"

#include "platform/Sync.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace velka::fwdownload::test {
namespace {

using Texts = std::vector<std::u16string>;

// The texts as the user reads them (literals of their own, not the code's).
const std::u16string kStart = u"F/W 업데이트를 시작 합니다.";
const std::u16string kPortFailed = u"포트를 여는데 실패했습니다.";
const std::u16string kInfoFailed = u"화일 정보를 보내는데 실패했습니다.";
const std::u16string kProgressing = u"F/W 업데이트가 진행중입니다.";
const std::u16string kDataFailed = u"F/W 업데이트 도중 에러가 발생했습니다.";
const std::u16string kResendFailed = u"F/W 업데이트에 실패 했습니다.";
const std::u16string kPacketResend = u"패킷을 전송하는데 실패했습니다.";
const std::u16string kNoAnswer = u"응답이 없어서 F/W 업데이트에 실패 했습니다.";
const std::u16string kEndFailed = u"F/W 업데이트 정보를 보내는데 실패했습니다.";
const std::u16string kDone = u"F/W 업데이트를 무사히 마쳤습니다.";
const std::u16string kAborted = u"F/W 업데이트를 강제로 종료 했습니다.";

// "<text> 재전송 합니다. [9]" ... "[1]".
Texts Countdown(const std::u16string& text)
{
    Texts out;
    for (int n = 9; n >= 1; --n) {
        const std::string count = "[" + std::to_string(n) + "]";
        out.push_back(text + u" 재전송 합니다. " + std::u16string(count.begin(), count.end()));
    }
    return out;
}

Texts Join(std::initializer_list<Texts> parts)
{
    Texts out;
    for (const Texts& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

WireLink::Answer Silent() { return { false, 0, {} }; }

class Machine : public ::testing::Test {
protected:
    Machine()
    {
        m_download.SetSink(&m_sink);
        m_download.SetLink(&m_link);
        m_download.SetClock(&m_clock);
        m_clock.now = 0xFFFFF000u; // the tick counter wraps during the run
    }

    void Begin(const std::string& path, int blockSize = 64)
    {
        ASSERT_TRUE(m_download.Init(Parameter(4, path, blockSize).c_str()));
        ASSERT_TRUE(m_download.Start());
    }
    // Steps as the runner would until the machine ends; false if it never did.
    bool RunToEnd(int limit = 100000)
    {
        for (int steps = 0; steps < limit; ++steps) {
            if (!m_download.Step())
                return true;
            ++m_clock.now;
            m_link.Deliver();
        }
        return false;
    }
    std::vector<Request> RequestsOfType(int type) const
    {
        std::vector<Request> out;
        for (const Request& r : m_link.requests)
            if (r.Type() == type)
                out.push_back(r);
        return out;
    }

    ImageFolder m_folder;
    FakeClock m_clock;
    WireLink m_link { m_clock };
    RecordingSink m_sink;
    CFWDownloadTypeA m_download;
};

TEST_F(Machine, ModuleThatAnswersAtOnce)
{
    Begin(m_folder.Make("fw.bin", 130));
    ASSERT_TRUE(RunToEnd());
    const std::vector<SinkEvent> expected { kStart, 0, 0, kProgressing, 49, kProgressing, 98, kProgressing, kDone,
        100 };
    EXPECT_EQ(m_sink.events, expected);
    EXPECT_EQ(m_clock.sleeps, std::vector<DWORD> { 3000 });
    std::vector<int> types;
    for (const Request& r : m_link.requests)
        types.push_back(r.Type());
    EXPECT_EQ(types, (std::vector<int> { 0, 1, 1, 1, 2 }));
    EXPECT_EQ(m_download.GetCurrentState(), m_download.GetFinishedState());
    EXPECT_FALSE(m_download.Step());
}

TEST_F(Machine, AnswerBeforeTheWriteReturnsCounts)
{
    m_link.answerInsideWrite = true;
    Begin(m_folder.Make("fw.bin", 130));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_sink.LastMessage(), kDone);
    EXPECT_EQ(m_link.requests.size(), 5u); // nothing waited for a time-out and went again
}

TEST_F(Machine, NoModuleSendsTheFileInformationTenTimes)
{
    m_link.SetPolicy([](const Request&, int) { return Silent(); });
    const DWORD start = m_clock.now;
    Begin(m_folder.Make("fw.bin", 130));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_sink.Messages(), Join({ { kStart }, Countdown(kInfoFailed), { kInfoFailed } }));
    EXPECT_EQ(m_sink.Progress(), (std::vector<int> { 0, 100 }));
    ASSERT_EQ(m_link.requests.size(), 10u);
    EXPECT_EQ(m_link.requests[0].time - start, 3000u); // the pause, then at once
    for (std::size_t i = 1; i < m_link.requests.size(); ++i)
        EXPECT_EQ(m_link.requests[i].time - m_link.requests[i - 1].time, 1000u) << i;
    EXPECT_EQ(m_clock.now - m_link.requests.back().time, 1001u); // the last one's 1000 ms, then one more step
    // Ten sends of the file information, one pass over the image for its CRC.
    EXPECT_EQ(m_link.GetCrcPasses(), 1);
    for (std::size_t i = 1; i < m_link.requests.size(); ++i)
        EXPECT_EQ(m_link.requests[i].bytes, m_link.requests[0].bytes) << i;
}

TEST_F(Machine, UnansweredBlockCountsDownWithProgress)
{
    m_link.SetPolicy([](const Request& r, int) { return r.Type() == FW_TYPE_DATA ? Silent() : WireLink::Answer {}; });
    Begin(m_folder.Make("fw.bin", 130));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_sink.Messages(), Join({ { kStart, kProgressing }, Countdown(kPacketResend), { kNoAnswer } }));
    // Before the block (nothing read yet), before each resend (the block
    // read: 64 of 130), then the end.
    EXPECT_EQ(m_sink.Progress(), (std::vector<int> { 0, 0, 49, 49, 49, 49, 49, 49, 49, 49, 49, 100 }));
    const auto blocks = RequestsOfType(FW_TYPE_DATA);
    ASSERT_EQ(blocks.size(), 10u);
    for (const Request& r : blocks)
        EXPECT_EQ(r.bytes, blocks[0].bytes); // the kept block, number 0
}

TEST_F(Machine, UnansweredEndCountsDown)
{
    m_link.SetPolicy([](const Request& r, int) { return r.Type() == FW_TYPE_END ? Silent() : WireLink::Answer {}; });
    Begin(m_folder.Make("fw.bin", 64));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(
        m_sink.Messages(), Join({ { kStart, kProgressing, kProgressing }, Countdown(kEndFailed), { kEndFailed } }));
    EXPECT_EQ(RequestsOfType(FW_TYPE_END).size(), 10u);
    EXPECT_EQ(m_sink.Progress().back(), 100);
}

// Every other way to end: the texts in order, and 100 once at the end.
struct Ending {
    const char* name;
    bool image; // the image exists
    int failWriteAt; // the n-th frame is not written
    int failThreads; // the link's reading thread can't be made
    Texts messages;
    friend void PrintTo(const Ending& e, std::ostream* out) { *out << e.name; }
};

class Endings : public Machine, public ::testing::WithParamInterface<Ending> { };

TEST_P(Endings, HaveTheirText)
{
    const Ending& e = GetParam();
    m_link.failWriteAt = e.failWriteAt;
    // A resend that can't be written needs a block that went unanswered.
    if (e.failWriteAt == 3)
        m_link.SetPolicy(
            [](const Request& r, int) { return r.Type() == FW_TYPE_DATA ? Silent() : WireLink::Answer {}; });
    platform::test::FailThreadCreation(e.failThreads);
    Begin(e.image ? m_folder.Make("fw.bin", 130) : (m_folder.dir() / "gone.bin").string());
    ASSERT_TRUE(RunToEnd());
    platform::test::FailThreadCreation(0);
    EXPECT_EQ(m_sink.Messages(), e.messages);
    const std::vector<int> progress = m_sink.Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 100), 1);
}

INSTANTIATE_TEST_SUITE_P(Failures, Endings,
    ::testing::Values(Ending { "port_not_opened", true, 0, 1, { kStart, kPortFailed } },
        // The dialog checked the image; it went before the download began.
        Ending { "image_removed", false, 0, 0, { kStart, kInfoFailed } },
        Ending { "file_info_not_written", true, 1, 0, { kStart, kInfoFailed } },
        Ending { "block_not_written", true, 2, 0, { kStart, kDataFailed } },
        // Said before the resend is tried, as every resend is.
        Ending {
            "resend_not_written", true, 3, 0, { kStart, kProgressing, Countdown(kPacketResend)[0], kResendFailed } },
        Ending { "end_not_written", true, 5, 0, { kStart, kProgressing, kProgressing, kProgressing, kEndFailed } }),
    velka::test::ParamName());

TEST_F(Machine, AcknowledgementInTheStepOfTheTimeOut)
{
    // Every answer comes exactly as its 1000 ms run out.
    m_link.SetPolicy([](const Request&, int) { return WireLink::Answer { true, 1000, {} }; });
    Begin(m_folder.Make("fw.bin", 130));
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(m_sink.LastMessage(), kDone);
    std::vector<int> types;
    for (const Request& r : m_link.requests)
        types.push_back(r.Type());
    EXPECT_EQ(types, (std::vector<int> { 0, 1, 1, 1, 2 })); // nothing sent twice
}

TEST_F(Machine, ReplyBetweenTheCheckAndTheResendCompletes)
{
    velka::test::TraceRecorder trace;
    // Block 1's answer is late: it lands after the wait's check, before the resend.
    m_link.SetPolicy([](const Request& r, int sends) {
        return r.Type() == FW_TYPE_DATA && r.Number() == 1 && sends == 1 ? Silent() : WireLink::Answer {};
    });
    bool injected = false;
    m_link.beforeResend = [&] {
        if (injected)
            return;
        injected = true;
        const Bytes ack { 0x0A, 0x20, 0x01, 0x01, 0x00, 0x00, 0x00 };
        m_link.OnReceivePacket(ack.data(), static_cast<int>(ack.size()));
    };
    Begin(m_folder.Make("fw.bin", 130));
    ASSERT_TRUE(RunToEnd());
    EXPECT_TRUE(injected);
    // The resend was announced before the link found the block answered.
    EXPECT_EQ(m_sink.Messages(),
        (Texts { kStart, kProgressing, kProgressing, Countdown(kPacketResend)[0], kProgressing, kDone }));
    std::vector<int> numbers;
    for (const Request& r : RequestsOfType(FW_TYPE_DATA))
        numbers.push_back(r.Number());
    EXPECT_EQ(numbers, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(trace.count("Invalid Packet Number"), 0);
}

TEST_F(Machine, AbortClosesAndReportsTheEnd)
{
    m_link.SetPolicy([](const Request& r, int) { return r.Type() == FW_TYPE_DATA ? Silent() : WireLink::Answer {}; });
    Begin(m_folder.Make("fw.bin", 130));
    // Until the first block waits for its answer (a step waits a whole
    // time-out, so no more than that).
    for (int i = 0; i < 10 && m_download.GetCurrentState() != m_download.GetWaitDataAckState(); ++i) {
        ASSERT_TRUE(m_download.Step());
        ++m_clock.now;
        m_link.Deliver();
    }
    ASSERT_EQ(m_download.GetCurrentState(), m_download.GetWaitDataAckState());
    m_download.Abort();
    EXPECT_EQ(m_sink.Messages(), (Texts { kStart, kProgressing, kAborted }));
    EXPECT_EQ(m_sink.Progress().back(), 100);
    EXPECT_TRUE(m_link.IsEndOfImage()); // the image is closed
}

TEST(MachineInit, ParameterText)
{
    struct Case {
        std::u16string text;
        bool accepted;
        int port;
        std::u16string path;
        int blockSize;
    };
    const std::vector<Case> cases {
        { u"4|x.bin|64", true, 4, u"x.bin", 64 },
        { u"4|x.bin", false, 0, u"", 0 },
        { u"4|/opt/a|b/NW01-CAN-A-V15.bin|64", true, 4, u"/opt/a|b/NW01-CAN-A-V15.bin", 64 },
        { u"4|x.bin|0", false, 0, u"", 0 },
        { u"4|x.bin|257", false, 0, u"", 0 },
        { u"4|x.bin|256", true, 4, u"x.bin", 256 },
        { u"4|x.bin|1", true, 4, u"x.bin", 1 },
        { u"4||64", false, 0, u"", 0 },
        { u"", false, 0, u"", 0 },
    };
    for (const Case& c : cases) {
        CFWDownloadTypeA download;
        EXPECT_EQ(download.Init(c.text.c_str()) == TRUE, c.accepted) << platform::Utf16ToUtf8(c.text);
        if (!c.accepted)
            continue;
        EXPECT_EQ(download.GetPort(), c.port);
        EXPECT_EQ(download.GetImagePath(), c.path);
        EXPECT_EQ(download.GetBlockSize(), c.blockSize);
    }
    EXPECT_FALSE(CFWDownloadTypeA {}.Init(nullptr));
}

// A port that opens and takes every request, and a module that never
// answers; each wait for the answer is counted and lasts as the machine asks.
class SilentModuleLink final : public IFWDownloadLink {
public:
    BOOL OpenLink(int, const std::u16string&, int) override { return TRUE; }
    BOOL CloseLink() override
    {
        closed = true;
        return TRUE;
    }
    int SendFileInfo() override { return CFWDownloadSerial::kSent; }
    int SendDataPacket() override { return CFWDownloadSerial::kSent; }
    int ResendLastPacket() override { return CFWDownloadSerial::kSent; }
    int SendEnd() override { return CFWDownloadSerial::kSent; }
    BOOL IsAckReceived() override { return FALSE; }
    BOOL IsEndOfImage() override { return FALSE; }
    long long GetImagePosition() override { return 0; }
    long long GetImageSize() override { return 0; }
    BOOL WaitForReply(DWORD milliseconds, HANDLE stop) override
    {
        ++waits;
        if (stop)
            WaitForSingleObject(stop, milliseconds);
        else
            Sleep(milliseconds);
        return FALSE;
    }

    std::atomic<int> waits { 0 };
    std::atomic<bool> closed { false };
};

// The real clock, without the pause after the port opens.
class NoPauseClock final : public IFWClock {
public:
    DWORD Now() override { return GetTickCount(); }
    void Sleep(DWORD) override { }
};

// On the runner, a module that does not answer costs one wait per time-out,
// not a wake-up every few milliseconds; the runner's stop still ends it.
TEST(MachineRunner, AWaitForTheAnswerSleepsUntilItsTimeOutOrTheStop)
{
    SilentModuleLink link;
    NoPauseClock clock;
    CStateMachineRunner<CFWDownloadTypeA> runner;
    runner.GetManager().SetLink(&link);
    runner.GetManager().SetClock(&clock);
    ASSERT_TRUE(runner.Start(u"4|x.bin|64"));
    ASSERT_TRUE(velka::test::WaitUntil([&] { return link.waits > 0; }, velka::test::CaseBudgetLeft()));
    const int before = link.waits;
    const auto start = std::chrono::steady_clock::now();
    Sleep(300); // inside the first wait's 1000 ms; waits of a few ms would be dozens
    // A busy machine may keep this thread asleep past that wait: its waits are
    // counted against the time that went by, a quarter of a wait each.
    const int waits = link.waits - before;
    const auto went = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LE(waits, 1 + went.count() / 250) << went.count() << " ms";
    EXPECT_TRUE(runner.Stop());
    EXPECT_EQ(runner.IsRunning(), 0);
    EXPECT_TRUE(link.closed);
}

TEST(MachineInit, RunnerDoesNotStartOnARefusedParameter)
{
    CStateMachineRunner<CFWDownloadTypeA> runner;
    RecordingSink sink;
    runner.GetManager().SetSink(&sink);
    ASSERT_TRUE(runner.Initialize());
    EXPECT_FALSE(runner.Start(u"4|x.bin"));
    EXPECT_EQ(runner.IsRunning(), 0);
    EXPECT_TRUE(sink.events.empty());
}

}
}
