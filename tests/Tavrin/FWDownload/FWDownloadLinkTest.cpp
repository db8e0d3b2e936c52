// The download link: the request bytes, and which replies count.
#include "tests/Tavrin/FWDownload/FWTestSupport.h"
#include "tests/support/KermitByBits.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <thread>

namespace velka::fwdownload::test {
namespace {

using velka::test::KermitByBits;

// The step of 7 is odd, so no value comes back within 256 bytes: 3, 10, 17, up to 255 at index 36,
// then 6. Neighbouring 64-byte blocks therefore differ, and a block sent twice or out of order
// shows in the comparison.
Bytes Image(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(i * 7 + 3);
    return bytes;
}

// The whole exchange for one image: every request's bytes.
class LinkExchange : public ::testing::Test {
protected:
    // Sends file information, each block until the image's end (each
    // acknowledged), then the end request.
    void Run(const std::string& path, int blockSize)
    {
        // The path is widened one char to one UTF-16 unit, which keeps its meaning for ASCII
        // paths.
        ASSERT_TRUE(m_link.OpenLink(4, std::u16string(path.begin(), path.end()), blockSize));
        ASSERT_EQ(m_link.SendFileInfo(), CFWDownloadSerial::kSent);
        Acknowledge();
        // The end shows after a read comes up short, not when the last byte has been sent. With
        // 128 bytes in blocks of 64, two full blocks leave it unseen, so a third block with no
        // image bytes follows.
        while (!m_link.IsEndOfImage()) {
            ASSERT_EQ(m_link.SendDataPacket(), CFWDownloadSerial::kSent);
            Acknowledge();
            // Stops the loop if the link fails to report the end. A failed ASSERT leaves Run
            // alone, so the calling test still goes on to its own checks.
            ASSERT_LE(m_link.requests.size(), 100u);
        }
        ASSERT_EQ(m_link.SendEnd(), CFWDownloadSerial::kSent);
        Acknowledge();
        m_link.CloseLink();
    }
    // Plays the module's turn. The default answer has no delay, so it is already due and the clock
    // need not move.
    void Acknowledge()
    {
        m_link.Deliver();
        EXPECT_TRUE(m_link.IsAckReceived());
    }

    // The order of these members matters. The folder also points port 4 at a path that does not
    // exist, which has to be in place before a link opens. The link keeps a reference to the
    // clock, so the clock is built before it and destroyed after it.
    ImageFolder m_folder;
    FakeClock m_clock;
    WireLink m_link { m_clock };
};

struct ExchangeCase {
    std::size_t size;
    int blockSize;
    // The entries must add up to size, since they are used to cut the image into the expected
    // blocks.
    std::vector<std::size_t> blockBytes; // image bytes in each data block
    friend void PrintTo(const ExchangeCase& c, std::ostream* out)
    {
        *out << c.size << " bytes, blocks of " << c.blockSize;
    }
};

class RequestBytes : public LinkExchange, public ::testing::WithParamInterface<ExchangeCase> { };

TEST_P(RequestBytes, AreTheProtocolsLayout)
{
    const ExchangeCase& c = GetParam();
    const Bytes image = Image(c.size);
    Run(m_folder.Write("fw.bin", image), c.blockSize);

    // The expected CRC comes from the test helper, not from the link, so an error in the link's
    // own calculation can't hide.
    const WORD crc = KermitByBits(image);
    std::vector<Bytes> expected;
    // File information: two id bytes, type 0, then the size in four bytes, the CRC in two and the
    // block size in two, low byte first. A size of 300 goes out as 2C 01 00 00 and a block size of
    // 256 as 00 01.
    expected.push_back({ 0x0A, 0x10, 0x00, static_cast<BYTE>(c.size), static_cast<BYTE>(c.size >> 8),
        static_cast<BYTE>(c.size >> 16), static_cast<BYTE>(c.size >> 24), static_cast<BYTE>(crc),
        static_cast<BYTE>(crc >> 8), static_cast<BYTE>(c.blockSize), static_cast<BYTE>(c.blockSize >> 8) });
    std::size_t offset = 0;
    for (std::size_t n = 0; n < c.blockBytes.size(); ++n) {
        // Block numbers start at 0. The header carries the agreed block size, not the count of
        // image bytes: the last block of a 130-byte image holds 2 of them and still says 64.
        Bytes block { 0x0A, 0x10, 0x01, static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(c.blockSize),
            static_cast<BYTE>(c.blockSize >> 8) };
        block.insert(block.end(), image.begin() + static_cast<std::ptrdiff_t>(offset),
            image.begin() + static_cast<std::ptrdiff_t>(offset + c.blockBytes[n]));
        // The frame keeps its full length whatever the image has left: for that last block, 7
        // header bytes, 2 image bytes and 62 zeros make 71.
        block.resize(7 + static_cast<std::size_t>(c.blockSize), 0x00); // zeros after the image's end
        offset += c.blockBytes[n];
        expected.push_back(block);
    }
    expected.push_back({ 0x0A, 0x10, 0x02 });

    std::vector<Bytes> sent;
    for (const Request& r : m_link.requests)
        sent.push_back(r.bytes);
    // Comparing the whole lists also catches a request that is missing, extra or out of order.
    EXPECT_EQ(sent, expected);
}

INSTANTIATE_TEST_SUITE_P(Images, RequestBytes,
    ::testing::Values(ExchangeCase { 130, 64, { 64, 64, 2 } }, // 62 zeros of padding
        ExchangeCase { 128, 64, { 64, 64, 0 } }, // an extra all-zero block
        ExchangeCase { 1, 1, { 1, 0 } }, ExchangeCase { 300, 256, { 256, 44 } }),
    [](const auto& info) { return std::to_string(info.param.size) + "_by_" + std::to_string(info.param.blockSize); });

TEST_F(LinkExchange, ImageProblemsSendNothing)
{
    struct Case {
        const char* what;
        std::string path;
        int result;
    };
    const std::vector<Case> cases {
        { "missing", (m_folder.dir() / "none.bin").string(), CFWDownloadSerial::kNoImage },
        { "empty", m_folder.Write("empty.bin", {}), CFWDownloadSerial::kNoImage },
    };
    for (const Case& c : cases) {
        // Opening succeeds even with no image at the path; the problem is reported by
        // SendFileInfo.
        ASSERT_TRUE(m_link.OpenLink(4, std::u16string(c.path.begin(), c.path.end()), 64)) << c.what;
        EXPECT_EQ(m_link.SendFileInfo(), c.result) << c.what;
        // The failed SendFileInfo must leave no image open, so a block asked for after it is
        // refused too.
        EXPECT_EQ(m_link.SendDataPacket(), CFWDownloadSerial::kImageNotOpen) << c.what;
        EXPECT_TRUE(m_link.requests.empty()) << c.what;
        m_link.CloseLink();
    }
}

TEST_F(LinkExchange, ImageWhoseCrcIsZeroIsSent)
{
    // The Kermit CRC of "123456789" is 0x2189. Appending it low byte first, 89 then 21, brings the
    // CRC of the whole image to 0, a valid value that must not be taken for a failure.
    const Bytes image { '1', '2', '3', '4', '5', '6', '7', '8', '9', 0x89, 0x21 };
    Run(m_folder.Write("zero.bin", image), 64);
    // File information, one block (11 bytes fit into 64) and the end. ASSERT, because the next
    // line indexes the list.
    ASSERT_EQ(m_link.requests.size(), 3u);
    EXPECT_EQ(m_link.requests[0].bytes, (Bytes { 0x0A, 0x10, 0x00, 11, 0, 0, 0, 0x00, 0x00, 64, 0 }));
}

TEST_F(LinkExchange, ReadOnlyImageIsSent)
{
    const std::string path = m_folder.Write("ro.bin", Image(10));
    // Without write permission an ordinary user can't open the file for writing, so the link has
    // to ask for reading alone.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    Run(path, 64);
    EXPECT_EQ(m_link.requests.size(), 3u);
}

// Accepted sizes run from 1 to 256. The last open also shows that a refused one leaves the link
// usable.
TEST_F(LinkExchange, BlockSizeOutsideTheBuffersIsRefused)
{
    const std::string path = m_folder.Write("fw.bin", Image(10));
    const std::u16string wide(path.begin(), path.end());
    EXPECT_FALSE(m_link.OpenLink(4, wide, 0));
    EXPECT_FALSE(m_link.OpenLink(4, wide, 257));
    EXPECT_TRUE(m_link.OpenLink(4, wide, 256));
}

TEST_F(LinkExchange, ResendOfAnAcknowledgedBlockSendsNothing)
{
    const std::string path = m_folder.Write("fw.bin", Image(200));
    ASSERT_TRUE(m_link.OpenLink(4, std::u16string(path.begin(), path.end()), 64));
    ASSERT_EQ(m_link.SendFileInfo(), CFWDownloadSerial::kSent);
    Acknowledge();
    ASSERT_EQ(m_link.SendDataPacket(), CFWDownloadSerial::kSent);
    EXPECT_EQ(m_link.ResendLastPacket(), CFWDownloadSerial::kSent); // not acknowledged yet
    m_link.Deliver(); // both acknowledgements of block 0: the second is a repeat
    EXPECT_TRUE(m_link.IsAckReceived());
    EXPECT_EQ(m_link.ResendLastPacket(), CFWDownloadSerial::kAlreadyAcknowledged);
    EXPECT_TRUE(m_link.IsAckReceived());
    // File information, block 0 and its one resend; the refused resend added nothing.
    EXPECT_EQ(m_link.requests.size(), 3u);
    ASSERT_EQ(m_link.SendDataPacket(), CFWDownloadSerial::kSent);
    // The repeated acknowledgement must not advance the count a second time, or this block would
    // be number 2 and block 1 would be skipped.
    EXPECT_EQ(m_link.requests.back().Number(), 1);
}

TEST_F(LinkExchange, WrongReplyIsTraced)
{
    velka::test::TraceRecorder trace;
    const std::string path = m_folder.Write("fw.bin", Image(200));
    ASSERT_TRUE(m_link.OpenLink(4, std::u16string(path.begin(), path.end()), 64));
    ASSERT_EQ(m_link.SendFileInfo(), CFWDownloadSerial::kSent);
    Acknowledge();
    ASSERT_EQ(m_link.SendDataPacket(), CFWDownloadSerial::kSent);
    // Length, type and status are right and block 0 is awaited, so the number 7 alone makes this
    // reply wrong. The proper answer stays queued in the fake wire, because Deliver is not called.
    const Bytes wrong { 0x0A, 0x20, 0x01, 0x07, 0x00, 0x00, 0x00 };
    EXPECT_FALSE(m_link.OnReceivePacket(wrong.data(), static_cast<int>(wrong.size())));
    EXPECT_EQ(trace.count("FW_DNLD_SERIAL : Invalid Packet Number is received. [7] Or Has an Error."), 1);
    EXPECT_FALSE(m_link.IsAckReceived());
}

// The real link's wait for an answer, with the frames going nowhere.
class QuietLink final : public CFWDownloadSerial {
public:
    // Reporting success makes the link treat the request as sent. WaitForReply is left as the base
    // class has it, whereas WireLink replaces it with a wait on the fake clock.
    BOOL SendFrame(const BYTE*, int) override { return TRUE; }
};

TEST(LinkWait, WakesForThisRequestsAnswerOnly)
{
    ImageFolder folder;
    QuietLink link;
    const std::string path = folder.Make("fw.bin", 200);
    ASSERT_TRUE(link.OpenLink(4, std::u16string(path.begin(), path.end()), 64));
    ASSERT_EQ(link.SendFileInfo(), CFWDownloadSerial::kSent);
    const Bytes infoAck { 0x0A, 0x20, 0x00, 0x00, 0x00 };
    EXPECT_TRUE(link.OnReceivePacket(infoAck.data(), 5));
    ASSERT_EQ(link.SendDataPacket(), CFWDownloadSerial::kSent);
    // A wait of 0 ms just looks at the state: sending the block must have cleared the earlier
    // acknowledgement.
    EXPECT_FALSE(link.WaitForReply(0, nullptr)); // the file information's answer is not this one's
    const Bytes ack { 0x0A, 0x20, 0x01, 0x00, 0x00, 0x00, 0x00 };
    // The delay gives the main thread time to be inside its wait when the answer arrives.
    std::thread module([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        link.OnReceivePacket(ack.data(), static_cast<int>(ack.size()));
    });
    const auto start = std::chrono::steady_clock::now();
    // EXPECT rather than ASSERT, so that a failure still reaches the join; destroying a thread
    // that was not joined ends the whole process.
    EXPECT_TRUE(link.WaitForReply(30000, nullptr));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)); // woken, not timed out
    module.join();
    EXPECT_TRUE(link.IsAckReceived());
    link.CloseLink();
}

// ---- The reply parser, on the tracker the link keeps under its lock ----

struct ReplyCase {
    const char* name;
    int lastType;
    // Blocks acknowledged beforehand, which makes it the number the next block's reply must carry:
    // after 5 blocks, 0 to 4, the tracker awaits 5.
    int count;
    Bytes payload;
    bool ack;
    bool invalidNumber; // traced by the link
    friend void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.name; }
};

class ReplyParser : public ::testing::TestWithParam<ReplyCase> { };

TEST_P(ReplyParser, AcknowledgesOnlyTheMatchingReply)
{
    const ReplyCase& c = GetParam();
    CFWReplyTracker tracker;
    // Count up to the case's packet count through acknowledged blocks.
    tracker.RecordRequest(FW_TYPE_DATA);
    for (int n = 0; n < c.count; ++n) {
        // An acknowledgement that still stands makes the tracker refuse the next one, so it is
        // cleared before each block.
        tracker.ClearReply();
        const Bytes ack { 0x0A, 0x20, 0x01, static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), 0, 0 };
        ASSERT_TRUE(tracker.Accept(ack.data(), static_cast<int>(ack.size())));
    }
    tracker.ClearReply();
    tracker.RecordRequest(c.lastType);
    // Becomes true for a complete data reply with a wrong number or status. Short replies, other
    // types and a refused file information leave it false.
    bool invalid = false;
    // Exactly the payload's bytes: a reader past the end shows under ASan.
    const auto copy = std::make_unique<BYTE[]>(c.payload.size());
    std::copy(c.payload.begin(), c.payload.end(), copy.get());
    EXPECT_EQ(tracker.Accept(copy.get(), static_cast<int>(c.payload.size()), &invalid) == TRUE, c.ack);
    EXPECT_EQ(tracker.IsAcknowledged() == TRUE, c.ack);
    EXPECT_EQ(invalid, c.invalidNumber);
}

// A data reply needs 7 bytes (id, type, number, status), the other two types 5, and extra bytes at
// the end are accepted. In the last case 65541 - 65536 = 5, so a reply numbered 5 matches.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyParser,
    ::testing::Values(ReplyCase { "right", 1, 5, { 0x0A, 0x20, 0x01, 0x05, 0x00, 0x00, 0x00 }, true, false },
        ReplyCase { "wrong_number", 1, 5, { 0x0A, 0x20, 0x01, 0x06, 0x00, 0x00, 0x00 }, false, true },
        ReplyCase { "status_1", 1, 5, { 0x0A, 0x20, 0x01, 0x05, 0x00, 0x01, 0x00 }, false, true },
        ReplyCase { "late_duplicate", 1, 5, { 0x0A, 0x20, 0x01, 0x04, 0x00, 0x00, 0x00 }, false, true },
        ReplyCase { "other_type", 1, 5, { 0x0A, 0x20, 0x00, 0x00, 0x00 }, false, false },
        ReplyCase { "short_data", 1, 5, { 0x0A, 0x20, 0x01, 0x05, 0x00, 0x00 }, false, false },
        ReplyCase { "short_info", 0, 0, { 0x0A, 0x20, 0x00, 0x00 }, false, false },
        ReplyCase { "short_end", 2, 0, { 0x0A, 0x20, 0x02, 0x00 }, false, false },
        ReplyCase { "id_only", 1, 0, { 0x0A, 0x20 }, false, false },
        ReplyCase { "bad_id", 1, 5, { 0x0B, 0x20, 0x01, 0x05, 0x00, 0x00, 0x00 }, false, false },
        ReplyCase { "unknown_type", 3, 0, { 0x0A, 0x20, 0x03, 0x00, 0x00 }, false, false },
        ReplyCase { "info_right", 0, 0, { 0x0A, 0x20, 0x00, 0x00, 0x00 }, true, false },
        ReplyCase { "info_refused", 0, 0, { 0x0A, 0x20, 0x00, 0x01, 0x00 }, false, false },
        ReplyCase { "end_right_and_longer", 2, 0, { 0x0A, 0x20, 0x02, 0x00, 0x00, 0xEE }, true, false },
        // The header holds the count's low 16 bits.
        ReplyCase { "number_mod_65536", 1, 65541, { 0x0A, 0x20, 0x01, 0x05, 0x00, 0x00, 0x00 }, true, false }),
    velka::test::ParamName());

TEST(ReplyTracker, FirstAcknowledgementStands)
{
    CFWReplyTracker tracker;
    tracker.RecordRequest(FW_TYPE_DATA);
    const Bytes ack0 { 0x0A, 0x20, 0x01, 0x00, 0x00, 0x00, 0x00 };
    const Bytes info { 0x0A, 0x20, 0x00, 0x00, 0x00 };
    const Bytes ack1 { 0x0A, 0x20, 0x01, 0x01, 0x00, 0x00, 0x00 };
    ASSERT_TRUE(tracker.Accept(ack0.data(), 7));
    // A stray reply of another type and one for a block not sent yet.
    EXPECT_FALSE(tracker.Accept(info.data(), 5));
    // The count is now 1, so this reply's number would match. It is refused because block 0's
    // acknowledgement still stands; accepting it would count block 1 before it was sent.
    EXPECT_FALSE(tracker.Accept(ack1.data(), 7));
    EXPECT_TRUE(tracker.IsAcknowledged());
    EXPECT_EQ(tracker.PacketCount(), 1);
}

}
}
