// The 0xF082 packets byte for byte, and the checksum they carry.
#include "CECommonFiles/Async/Async.h"
#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "VelkaGUI/FWDownload/Downloader/DownloadTxOwner.h"
#include "VelkaGUI/FWDownload/Downloader/DownloaderTx.h"
#include "VelkaGUI/FWDownload/F082Packet.h"

#include "DownloadTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace velka::download::test {
namespace {

Bytes Of(const CF082Packet& packet) { return Bytes(packet.Bytes(), packet.Bytes() + packet.Length()); }

Bytes WithCrc(Bytes body)
{
    const WORD crc = FWCrc16Kermit(0, body.data(), body.size());
    body.push_back(static_cast<BYTE>(crc & 0xFF));
    body.push_back(static_cast<BYTE>(crc >> 8));
    return body;
}

TEST(VelkaGUIDownloadPackets, CrcIsKermit)
{
    const BYTE digits[] = { '1', '2', '3', '4', '5', '6', '7', '8', '9' };
    EXPECT_EQ(CDownloaderTx::CalcCrc16(digits, 9), 0x2189);
    // The image CRC folds the whole file in: the same value as over the bytes.
    ImageFile image(1000);
    WORD crc = 0;
    ASSERT_TRUE(CDownloaderTx::CalcImageCrc16(image.Path().c_str(), crc));
    const Bytes bytes = ImageFile::Pattern(1000);
    EXPECT_EQ(crc, FWCrc16Kermit(0, bytes.data(), bytes.size()));
    EXPECT_FALSE(CDownloaderTx::CalcImageCrc16(u"\\no-such-image.bin", crc));
}

TEST(VelkaGUIDownloadPackets, EnterMessageOnTheWire)
{
    const auto message = CF082Packet::EnterMessage();
    CAsync4096 codec(TRUE);
    ASSERT_TRUE(codec.Encode(message.data(), static_cast<int>(message.size())));
    int length = 0;
    const BYTE* frame = codec.GetTxFrame(&length);
    EXPECT_EQ(Bytes(frame, frame + length), (Bytes { 0x82, 0xF0, 0x00, 0x00, 0xF2, 0x64, 0x7E }));
}

TEST(VelkaGUIDownloadPackets, HeaderDataAndEnd)
{
    const CF082Packet header = CF082Packet::Header(0x01020304);
    EXPECT_EQ(Of(header), WithCrc({ 0x02, 0x04, 0x03, 0x02, 0x01, 0x03 }));
    EXPECT_EQ(header.BodyLength(), 6);

    const BYTE one = 0xA5;
    EXPECT_EQ(Of(CF082Packet::Data(&one, 1)), WithCrc({ 0x02, 0x01, 0x00, 0xA5, 0x03 }));

    const Bytes full = ImageFile::Pattern(256);
    Bytes body { 0x02, 0x00, 0x01 };
    body.insert(body.end(), full.begin(), full.end());
    body.push_back(0x03);
    const CF082Packet data = CF082Packet::Data(full.data(), 256);
    EXPECT_EQ(Of(data), WithCrc(body));
    EXPECT_EQ(data.Length(), 262);

    EXPECT_EQ(Of(CF082Packet::End(0xBEEF)), WithCrc({ 0x02, 0x01, 0xEF, 0xBE, 0x03 }));
    EXPECT_THROW(CF082Packet::Data(full.data(), 0), std::invalid_argument);
    EXPECT_THROW(CF082Packet::Data(full.data(), 257), std::invalid_argument);
}

// Every write of a whole download: enter message once, then each packet in
// two writes, the blocks cut at 256, the end carrying the image CRC.
TEST(VelkaGUIDownloadPackets, ImagesCutIntoBlocks)
{
    struct Case {
        std::size_t size;
        std::vector<int> blocks;
    };
    for (const Case& c :
        std::vector<Case> { { 1, { 1 } }, { 256, { 256 } }, { 257, { 256, 1 } }, { 768, { 256, 256, 256 } } }) {
        SCOPED_TRACE(c.size);
        ImageFile image(c.size);
        EventLog log;
        Bytes wire;
        std::vector<std::size_t> writes;
        class Recorder final : public CFWDownloadReceiver {
        public:
            Recorder(EventLog& log, const ImageFile& image, Bytes& wire, std::vector<std::size_t>& writes)
                : CFWDownloadReceiver(&log, 4, 115200, image.Path().c_str())
                , m_wire(wire)
                , m_writes(writes)
            {
                SetPortOpen(true);
            }
            ~Recorder() override { OnClose(); }
            BOOL Begin() { return OnOpen(); }
            void End() { OnClose(); }
            LONG Write(const void* data, DWORD length, DWORD*, LPOVERLAPPED, DWORD) override
            {
                const auto* bytes = static_cast<const BYTE*>(data);
                m_wire.insert(m_wire.end(), bytes, bytes + length);
                m_writes.push_back(length);
                if (length == 2) { // a CRC: the packet is whole
                    const BYTE u = 'U';
                    OnReceive(&u, 1);
                }
                return 0;
            }

        private:
            Bytes& m_wire;
            std::vector<std::size_t>& m_writes;
        } receiver(log, image, wire, writes);
        ASSERT_TRUE(receiver.Begin());
        ASSERT_TRUE(log.WaitFor("S화일전송을 완료하였습니다."));
        receiver.End();

        const Bytes bytes = ImageFile::Pattern(c.size);
        Bytes expected { 0x82, 0xF0, 0x00, 0x00, 0xF2, 0x64, 0x7E };
        std::vector<std::size_t> expectedWrites { 7 };
        auto add = [&](const CF082Packet& packet) {
            expected.insert(expected.end(), packet.Bytes(), packet.Bytes() + packet.Length());
            expectedWrites.push_back(static_cast<std::size_t>(packet.BodyLength()));
            expectedWrites.push_back(2);
        };
        add(CF082Packet::Header(static_cast<DWORD>(c.size)));
        std::size_t at = 0;
        for (int n : c.blocks) {
            add(CF082Packet::Data(bytes.data() + at, n));
            at += static_cast<std::size_t>(n);
        }
        add(CF082Packet::End(FWCrc16Kermit(0, bytes.data(), bytes.size())));
        EXPECT_EQ(wire, expected);
        EXPECT_EQ(writes, expectedWrites);
    }
}

// The transmitter needs nothing but its owner's interface: a stand-in with
// no port and no receiver takes a whole download, and one without a status
// sink gets nothing at all.
class OwnerStandIn final : public IDownloadTxOwner {
public:
    OwnerStandIn(IDownloadStatusSink* sink, const ImageFile& image)
        : m_sink(sink)
        , m_path(image.Path())
        , m_ack(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {
    }
    ~OwnerStandIn() { CloseHandle(m_ack); }

    BOOL SendFrame(const BYTE*, int length) override
    {
        m_writes.push_back(static_cast<std::size_t>(length));
        return TRUE;
    }
    BOOL SendRaw(const BYTE*, DWORD length) override
    {
        m_writes.push_back(length);
        if (length == kF082CrcLength) // the packet is whole
            SetEvent(m_ack);
        return TRUE;
    }
    HANDLE GetAckEvent() const override { return m_ack; }
    const std::u16string& GetImagePath() const override { return m_path; }
    IDownloadStatusSink* GetStatusSink() const override { return m_sink; }

    std::vector<std::size_t> m_writes; // read after the transmitter ended

private:
    IDownloadStatusSink* m_sink;
    std::u16string m_path;
    HANDLE m_ack;
};

TEST(VelkaGUIDownloadPackets, TransmitterNeedsOnlyItsOwner)
{
    ImageFile image(300);
    EventLog log;
    for (IDownloadStatusSink* sink :
        { static_cast<IDownloadStatusSink*>(&log), static_cast<IDownloadStatusSink*>(nullptr) }) {
        SCOPED_TRACE(sink ? "with a sink" : "without");
        OwnerStandIn owner(sink, image);
        CDownloaderTx tx(&owner);
        ASSERT_TRUE(tx.Start());
        ASSERT_TRUE(velka::test::WaitUntil([&] { return tx.IsFinished() == TRUE; }));
        tx.Stop();
        if (sink) {
            // The enter message; header, two blocks and end, each body then CRC.
            EXPECT_EQ(owner.m_writes, (std::vector<std::size_t> { 4, 6, 2, 260, 2, 48, 2, 5, 2 }));
            EXPECT_EQ(tx.GetOutcome(), EDownloadOutcome::Completed);
            EXPECT_EQ(log.Only('S').back(), "화일전송을 완료하였습니다.");
        } else {
            EXPECT_TRUE(owner.m_writes.empty());
            EXPECT_EQ(tx.GetOutcome(), EDownloadOutcome::NotStarted);
        }
    }
}

}
}
