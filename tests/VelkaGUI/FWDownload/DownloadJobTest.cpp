// Receiver, controller and manager: acknowledgements from read chunks, the
// busy port, the port number's bound, the message queue and the pause of a
// download that cannot start.
#include "DownloadTestSupport.h"

#include "VelkaGUI/FWDownload/DownloaderCtrl.h"
#include "VelkaGUI/FWDownload/FWDownloaderManager.h"
#include "platform/window/WindowHooks.h"
#include "tests/support/PtyPort.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace velka::download::test {
namespace {

TEST(VelkaGUIDownloadReceiver, AckOnlyWhenTheChunkBeginsWithU)
{
    ImageFile image(0); // the transmitter gives up at once; the event stays
    EventLog log;
    ScriptedReceiver receiver(log, image, {});
    ASSERT_TRUE(receiver.Begin());
    const HANDLE ack = receiver.GetAckEvent();
    ASSERT_NE(ack, nullptr);
    struct Case {
        std::string chunk;
        bool ack;
    };
    for (const Case& c : std::vector<Case> { { "U", true }, { "UU", true }, { "xU", false }, { "U\x7E", true },
             { std::string(1, '\0') + "U", false } }) {
        SCOPED_TRACE(c.chunk);
        receiver.OnReceive(reinterpret_cast<const BYTE*>(c.chunk.data()), static_cast<DWORD>(c.chunk.size()));
        EXPECT_EQ(WaitForSingleObject(ack, 0), c.ack ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_EQ(WaitForSingleObject(ack, 0), WAIT_TIMEOUT); // one set counts once
    }
    receiver.Finish();
    EXPECT_EQ(receiver.GetAckEvent(), nullptr);
}

// A receiver on a real port that logs its closing.
class LoggingReceiver final : public CFWDownloadReceiver {
public:
    LoggingReceiver(EventLog& log, WORD port, const ImageFile& image)
        : CFWDownloadReceiver(&log, port, 115200, image.Path().c_str())
        , m_log(log)
    {
    }
    ~LoggingReceiver() override { Stop(); }
    LONG Close() override
    {
        if (IsOpen())
            m_log.Add("C");
        return CFWDownloadReceiver::Close();
    }

private:
    EventLog& m_log;
};

TEST(VelkaGUIDownloadReceiver, BusyPortShowsTheBoxAgainUntilFree)
{
    velka::test::PtyPort port(71);
    CSerial holder(SerialRevision { EOpenRevision::Exclusive, ESetupRevision::FixedLine });
    ASSERT_EQ(holder.Open(port.name().c_str()), 0);
    std::atomic<int> boxes { 0 };
    std::u16string text;
    std::mutex textMutex;
    platform::window::Observers observers;
    observers.on_message_box = [&](const platform::window::MessageBoxRecord& box) {
        {
            std::lock_guard lock(textMutex);
            text = box.text;
        }
        if (++boxes == 2)
            holder.Close(); // the port comes free after the second box
    };
    platform::window::SetObservers(observers);
    ImageFile image(300);
    EventLog log;
    {
        LoggingReceiver receiver(log, 71, image);
        ASSERT_TRUE(receiver.Start());
        EXPECT_TRUE(log.WaitFor("T")); // opened once free
        EXPECT_EQ(boxes.load(), 2);
        {
            std::lock_guard lock(textMutex);
            EXPECT_EQ(text, u"Failed to open : COM 71 - Error Code : 2");
        }
        // Nobody answers: a stop during the header's wait.
        EXPECT_TRUE(log.WaitFor("S화일전송 준비중입니다."));
    }
    platform::window::SetObservers({});
    const auto entries = log.Entries();
    // The transmitter ended (its stopped text) before the port closed.
    const auto stopped = std::find(entries.begin(), entries.end(), "S화일전송이 중지되었습니다.");
    const auto closed = std::find(entries.begin(), entries.end(), "C");
    ASSERT_NE(stopped, entries.end());
    ASSERT_NE(closed, entries.end());
    EXPECT_LT(stopped - entries.begin(), closed - entries.begin());
}

TEST(VelkaGUIDownloadReceiver, PortAbove256OpensPort256)
{
    velka::test::PtyPort port(256);
    ImageFile image(300);
    EventLog log;
    LoggingReceiver receiver(log, 300, image);
    ASSERT_TRUE(receiver.Start());
    EXPECT_TRUE(log.WaitFor("T"));
    EXPECT_EQ(receiver.GetPortNumber(), 256);
}

TEST(VelkaGUIDownloadCtrl, QueueHolds1023AndRefusesThe1024th)
{
    CDownloaderCtrl ctrl;
    BYTE buffer[DownloadMessage::kSize];
    DWORD length = 99;
    EXPECT_FALSE(ctrl.PopMessage(buffer, &length)); // no queue before Init
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(ctrl.PostProgress(1));
    EXPECT_FALSE(ctrl.Init(0, 4, 115200, u"\\no-such-image.bin")); // the queue is made anyway
    length = 99;
    EXPECT_FALSE(ctrl.PopMessage(buffer, &length));
    EXPECT_EQ(length, 0u);
    for (int i = 0; i < 1024; ++i)
        EXPECT_TRUE(ctrl.PostProgress(static_cast<BYTE>(i % 101))); // the refused one too
    int popped = 0;
    while (ctrl.PopMessage(buffer, &length)) {
        ASSERT_EQ(length, 3u);
        EXPECT_EQ(buffer[0], kDownloadProgress);
        EXPECT_EQ(buffer[2], popped % 101);
        ++popped;
    }
    EXPECT_EQ(popped, 1023);
    EXPECT_EQ(length, 0u);
}

TEST(VelkaGUIDownloadCtrl, StatusTextsKeepAtMost143Characters)
{
    CDownloaderCtrl ctrl;
    ctrl.Init(7, 4, 115200, u"\\no-such-image.bin"); // failed: the index stays 0
    for (const std::size_t units : { 0u, 142u, 143u, 200u }) {
        SCOPED_TRACE(units);
        std::u16string text(units, u'가');
        ASSERT_TRUE(ctrl.PostStatusText(text.c_str()));
        BYTE buffer[DownloadMessage::kSize];
        DWORD length = 0;
        ASSERT_TRUE(ctrl.PopMessage(buffer, &length));
        EXPECT_EQ(length, 288u);
        EXPECT_EQ(buffer[0], kDownloadStatus);
        EXPECT_EQ(buffer[1], 0);
        const std::u16string kept = platform::ReadText(buffer + 2, DownloadMessage::kTextUnits);
        EXPECT_EQ(kept, text.substr(0, 143));
    }
}

// Nothing to download from (no image, no port): no message, finished once the
// start pause is over.
TEST(VelkaGUIDownloadManager, InitFailureFinishesAfterThePauseWithoutMessages)
{
    ImageFile image(300);
    velka::test::MissingPort missing(72);
    struct Case {
        std::u16string path;
        int port;
    };
    for (const Case& c : std::vector<Case> { { u"\\no-such-image.bin", 72 }, { image.Path(), 72 } }) {
        CFWDownloaderManager manager(c.path.c_str());
        manager.SetPort(c.port);
        manager.SetStartPause(300);
        EXPECT_EQ(CFWDownloaderManager::kStartPauseMs, 5000u);
        const auto start = Clock::now();
        ASSERT_TRUE(manager.Start());
        HANDLE thread = manager.GetThreadHandle();
        ASSERT_EQ(
            WaitForSingleObject(thread, static_cast<DWORD>(velka::test::CaseBudgetLeft().count())), WAIT_OBJECT_0);
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
        EXPECT_TRUE(manager.IsFinished());
        BYTE buffer[DownloadMessage::kSize];
        DWORD length = 99;
        EXPECT_FALSE(manager.PopMessage(buffer, &length));
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(manager.GetOutcome(), EDownloadOutcome::NotStarted);
        manager.Stop();
    }
}

}
}
