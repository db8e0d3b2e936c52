/*
 * Sends one firmware image to the module from a worker thread: an enter message, a header with the
 * size, the data blocks and an end packet with the image's CRC. The header, each block and the end
 * must be acknowledged before the next step, and a failed step records the outcome and ends the
 * run. The size and the running CRC pass between steps in members, so the order of the steps is
 * fixed. The image is opened afresh for its length, for its blocks and for a last check that it
 * still matches what was sent.
 */
#include "VelkaGUI/FWDownload/Downloader/DownloaderTx.h"

#include "CECommonFiles/App/FileLength.h"
#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "VelkaGUI/FWDownload/Downloader/DownloadTxOwner.h"
#include "platform/ErrorText.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>

namespace {

const char kTxTag[] = "DNLD_TX";
constexpr long long kLargestImage = 0xFFFFFFFFLL; // the header's size field

const char16_t kInitialising[] = u"초기화 중입니다.";
const char16_t kCannotOpenNamed[] = u"화일을 열 수 없습니다. [%s]";
const char16_t kEmptyNamed[] = u"화일 사이즈가 0 입니다. [%s]";
// Over the header's 32-bit size field: the file opens, it is too large.
const char16_t kTooLargeNamed[] = u"화일이 너무 큽니다. [%s]";
const char16_t kPreparing[] = u"화일전송 준비중입니다.";
const char16_t kCannotOpen[] = u"화일을 열 수 없습니다.";
const char16_t kTransferring[] = u"화일전송 중입니다.";
const char16_t kResending[] = u"재 전송 중입니다. %d 남음.";
const char16_t kStopped[] = u"화일전송이 중지되었습니다.";
const char16_t kFailed[] = u"화일전송에 실패 했습니다.";
const char16_t kCompleted[] = u"화일전송을 완료하였습니다.";

std::FILE* OpenImage(const std::u16string& path) { return platform::OpenRegularFile(path, u"rb"); }

}

CDownloaderTx::CDownloaderTx(IDownloadTxOwner* owner)
    : m_pOwner(owner)
{
}

CDownloaderTx::~CDownloaderTx() { Stop(); }

int CDownloaderTx::Run()
{
    const DWORD threadId = ::GetCurrentThreadId();
    // Post and the steps use m_pOwner without a test; this check keeps them from running without
    // an owner.
    IDownloadStatusSink* ctrl = m_pOwner ? m_pOwner->GetStatusSink() : nullptr;
    if (ctrl != nullptr) {
        m_port = ctrl->GetPort();
        Trace("%s : SB Downloader Logic Thread [0x%x] is started for [COM %d].\r\n", kTxTag,
            static_cast<unsigned>(threadId), m_port);
        // The first step to return FALSE has already stored the outcome, so nothing is left to do
        // here.
        if (SendInit() && SendHeader() && SendBlocks())
            SendEnd();
    }
    Trace("%s : SB Downloader Logic Thread [0x%x] is stopped for [COM %d].\r\n", kTxTag,
        static_cast<unsigned>(threadId), m_port);
    // Raised last and with release order, so a thread that reads the new count with acquire also
    // sees the final outcome.
    m_finished.fetch_add(1, std::memory_order_acq_rel);
    return 1;
}

void CDownloaderTx::Post(LPCWSTR text)
{
    if (IDownloadStatusSink* ctrl = m_pOwner->GetStatusSink())
        ctrl->PostStatusText(text);
}

// For errors found outside WaitForAck: closes the image if there is one, posts the failure text
// and records Failed.
BOOL CDownloaderTx::Fail(std::FILE* image)
{
    if (image)
        std::fclose(image);
    Post(kFailed);
    m_outcome.store(EDownloadOutcome::Failed, std::memory_order_release);
    return FALSE;
}

// Turns a wait's result into the outcome. It posts no text, because WaitForAck already has. On
// success the image stays open for the next block; otherwise it is closed here.
BOOL CDownloaderTx::EndStep(EAck ack, std::FILE* image)
{
    if (ack == EAck::Received)
        return TRUE;
    if (image)
        std::fclose(image);
    m_outcome.store(
        ack == EAck::Stopped ? EDownloadOutcome::Stopped : EDownloadOutcome::Failed, std::memory_order_release);
    return FALSE;
}

void CDownloaderTx::SendPacket(const CF082Packet& packet)
{
    // The write results are not used: a packet that did not get out brings no acknowledgement, and
    // WaitForAck then sends it again.
    m_pOwner->SendRaw(packet.Bytes(), static_cast<DWORD>(packet.BodyLength()));
    m_pOwner->SendRaw(packet.Crc(), kF082CrcLength);
}

// The caller has already sent the packet once, and that counts as the first try. With tries 3,
// left runs 2, 1, 0: two resends showing 2 and 1 left, then failure at the third time-out.
CDownloaderTx::EAck CDownloaderTx::WaitForAck(const CF082Packet& packet, DWORD timeoutMs, int tries)
{
    // The stop event comes first, so it wins when an acknowledgement is signalled at the same
    // moment.
    const HANDLE handles[2] = { m_hStopEvent, m_pOwner->GetAckEvent() };
    for (int left = tries - 1;; --left) {
        const DWORD woke = WaitForMultipleObjects(2, handles, FALSE, timeoutMs);
        if (woke == WAIT_OBJECT_0) {
            Post(kStopped);
            return EAck::Stopped;
        }
        if (woke == WAIT_OBJECT_0 + 1)
            return EAck::Received;
        // A wait that fails outright counts as a time-out, so it can't spin.
        if (woke != WAIT_TIMEOUT)
            Trace("%s : Wait failed [Error Code : %s]\r\n", kTxTag, platform::ErrorText(GetLastError()).c_str());
        if (left <= 0) {
            Post(kFailed);
            return EAck::Failed;
        }
        SendPacket(packet);
        Post(platform::FormatText(kResending, left).c_str());
    }
}

// Doesn't wait for an acknowledgement; a module that isn't answering shows up at the header.
BOOL CDownloaderTx::SendInit()
{
    Post(kInitialising);
    const auto message = CF082Packet::EnterMessage();
    m_pOwner->SendFrame(message.data(), static_cast<int>(message.size()));
    return TRUE;
}

BOOL CDownloaderTx::SendHeader()
{
    // Cleared first, so a failed header step leaves no size from an earlier run.
    m_dwImageSize = 0;
    const std::u16string& path = m_pOwner->GetImagePath();
    std::FILE* image = OpenImage(path);
    // -1 stands for a file that did not open and ends in the last of the three tests below.
    const long long length = image ? GetFileLength(image) : -1;
    if (image)
        std::fclose(image);
    if (length == 0) {
        Post(platform::FormatText(kEmptyNamed, path.c_str()).c_str());
        m_outcome.store(EDownloadOutcome::Failed, std::memory_order_release);
        return FALSE;
    }
    // 4294967295 bytes still pass; one more is refused, so the cast to DWORD below loses nothing.
    if (length > kLargestImage) {
        Post(platform::FormatText(kTooLargeNamed, path.c_str()).c_str());
        m_outcome.store(EDownloadOutcome::Failed, std::memory_order_release);
        return FALSE;
    }
    if (length < 0) {
        Post(platform::FormatText(kCannotOpenNamed, path.c_str()).c_str());
        m_outcome.store(EDownloadOutcome::Failed, std::memory_order_release);
        return FALSE;
    }
    m_dwImageSize = static_cast<DWORD>(length);
    const CF082Packet header = CF082Packet::Header(m_dwImageSize);
    SendPacket(header);
    Post(kPreparing);
    if (!EndStep(WaitForAck(header, m_timing.headerMs, m_timing.headerTries), nullptr))
        return FALSE;
    Post(kPreparing);
    return TRUE;
}

BOOL CDownloaderTx::SendBlocks()
{
    std::FILE* image = OpenImage(m_pOwner->GetImagePath());
    if (!image) {
        Post(kCannotOpen);
        m_outcome.store(EDownloadOutcome::Failed, std::memory_order_release);
        return FALSE;
    }
    std::array<BYTE, kF082MaxBlock> block;
    DWORD sent = 0;
    m_sentCrc = 0;
    while (sent < m_dwImageSize) {
        // The last block takes just the remainder, so no more bytes go out than the header
        // announced, even if the file has grown.
        const std::size_t wanted = std::min<std::size_t>(block.size(), m_dwImageSize - sent);
        const std::size_t count = std::fread(block.data(), 1, wanted, image);
        if (count < wanted) {
            // Shorter than announced: the module would get an end for bytes it never had.
            Trace("%s : The image ended after %u of %u bytes.\r\n", kTxTag, static_cast<unsigned>(sent),
                static_cast<unsigned>(m_dwImageSize));
            return Fail(image);
        }
        const CF082Packet packet = CF082Packet::Data(block.data(), static_cast<int>(count));
        // Added once per block, before any resend, and over the image bytes alone. It starts from
        // 0 like CalcImageCrc16, so the two results can be compared.
        m_sentCrc = FWCrc16Kermit(m_sentCrc, block.data(), count);
        SendPacket(packet);
        Post(kTransferring);
        const DWORD before = sent;
        // Counted before the acknowledgement, so progress means bytes sent: 512 of 1000 posts 51,
        // and the last block posts 100 while its answer is still awaited.
        sent += static_cast<DWORD>(count);
        if (IDownloadStatusSink* ctrl = m_pOwner->GetStatusSink())
            ctrl->PostProgress(static_cast<BYTE>(static_cast<double>(sent) / m_dwImageSize * 100.0));
        // One line each tenth of the image, so a log shows how far a download got.
        const auto tenth = [this](DWORD bytes) { return static_cast<unsigned long long>(bytes) * 10 / m_dwImageSize; };
        // With 1000 bytes, going from 190 to 210 moves the tenth from 1 to 2 and traces 20%. A
        // block that crosses several tenths gives one line. The product is 64-bit, since ten times
        // a large DWORD would overflow.
        if (tenth(sent) > tenth(before))
            Trace("%s : %llu%% of the image sent (%u of %u bytes).\r\n", kTxTag, tenth(sent) * 10,
                static_cast<unsigned>(sent), static_cast<unsigned>(m_dwImageSize));
        // EndStep has closed the image when it returns FALSE, so it must not be closed again here.
        if (!EndStep(WaitForAck(packet, m_timing.blockMs, m_timing.blockTries), image))
            return FALSE;
    }
    std::fclose(image);
    return TRUE;
}

void CDownloaderTx::SendEnd()
{
    WORD crc = 0;
    // Reads the whole file again, so bytes added after the announced size count too, as does a
    // change that keeps the length.
    if (!CalcImageCrc16(m_pOwner->GetImagePath().c_str(), crc) || crc != m_sentCrc) {
        // Changed or gone since its bytes went out.
        Trace("%s : The image no longer matches what was sent (CRC %04X, sent %04X).\r\n", kTxTag, crc, m_sentCrc);
        Fail(nullptr);
        return;
    }
    const CF082Packet end = CF082Packet::End(crc);
    SendPacket(end);
    Post(kTransferring);
    if (!EndStep(WaitForAck(end, m_timing.blockMs, m_timing.blockTries), nullptr))
        return;
    Post(kCompleted);
    // Stored only once the end packet is acknowledged; every earlier exit records Failed or
    // Stopped.
    m_outcome.store(EDownloadOutcome::Completed, std::memory_order_release);
}

WORD CDownloaderTx::CalcCrc16(const BYTE* data, WORD length) { return FWCrc16Kermit(0, data, length); }

// Reads the file in chunks and chains the CRC from one to the next. A null path or a file that
// won't open gives FALSE with crc 0; an empty file gives TRUE with crc 0.
BOOL CDownloaderTx::CalcImageCrc16(LPCWSTR path, WORD& crc)
{
    crc = 0;
    std::FILE* image = path ? OpenImage(path) : nullptr;
    if (!image)
        return FALSE;
    std::array<BYTE, 4096> chunk;
    std::size_t count;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), image)) > 0)
        crc = FWCrc16Kermit(crc, chunk.data(), count);
    // fread returns 0 both at the end and on an error, so the stream is asked which it was before
    // it closes.
    const bool good = std::ferror(image) == 0;
    std::fclose(image);
    return good ? TRUE : FALSE;
}
