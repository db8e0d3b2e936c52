/*
 * Sends a firmware image to the module as a file-information request, numbered data blocks and an
 * end request, and matches the replies to them. Free functions build the requests and parse
 * replies; CFWReplyTracker decides whether a reply answers the latest request; CFWDownloadSerial
 * holds the image, the last packet and the reply event. Replies enter through OnFrame on the
 * reading thread and meet the senders in the tracker, under m_mutex. OpenLink comes first, then
 * SendFileInfo, which opens the image that SendDataPacket reads.
 */
#include "Tavrin/FWDownloadForTypeA/FWDownloadSerial.h"

#include "CECommonFiles/App/FileLength.h"
#include "CECommonFiles/App/ImageRefusal.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "platform/File.h"
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <array>

namespace {

const char kTag[] = "FW_DNLD_SERIAL";
constexpr int kLinkBaud = 115200;
constexpr int kFirstPort = 1; // the real port comes with Open
constexpr int kIdAndType = 3;
constexpr long long kMaxImageSize = 0xFFFFFFFFLL; // the size field's range

// Low byte first: 0x1234 goes out as 34 12.
void PutWord(std::vector<BYTE>& out, WORD value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}

std::vector<BYTE> RequestHeader(int type)
{
    std::vector<BYTE> out;
    PutWord(out, MSG_FW_REQUEST);
    out.push_back(static_cast<BYTE>(type));
    return out;
}

// CRC-16/KERMIT of the rest of the file; false when a read fails.
bool CalcFileCrc16(std::FILE* file, WORD& crc)
{
    std::array<BYTE, 4096> chunk;
    crc = 0;
    std::size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        crc = FWCrc16Kermit(crc, chunk.data(), n);
    // fread returns 0 both at the end of the file and on an error; ferror tells them apart.
    return std::ferror(file) == 0;
}

}

// On success the caller owns the returned file and must close it. On refusal *size still holds
// whatever length was found, so test the pointer, not the size; why may be null.
std::FILE* FWOpenImage(const std::u16string& path, long long* size, std::string* why)
{
    *size = 0;
    // Read-only: the image may sit on a read-only medium.
    std::FILE* file = platform::OpenRegularFile(path, u"rb", why);
    if (!file)
        return nullptr;
    *size = GetFileLength(file);
    if (*size > 0 && *size <= kMaxImageSize)
        return file;
    if (why)
        *why = *size == 0 ? "empty" : *size < 0 ? "its length can't be read" : kImageTooLarge;
    std::fclose(file);
    return nullptr;
}

// Eleven bytes: id, type, size with its low word first, CRC, block size. A size of 0x00012345 goes
// out as 45 23 01 00.
std::vector<BYTE> FWBuildFileInfoRequest(DWORD size, WORD crc, WORD blockSize)
{
    std::vector<BYTE> out = RequestHeader(FW_TYPE_FILE_INFO);
    PutWord(out, static_cast<WORD>(size & 0xFFFF));
    PutWord(out, static_cast<WORD>(size >> 16));
    PutWord(out, crc);
    PutWord(out, blockSize);
    return out;
}

std::vector<BYTE> FWBuildDataRequest(WORD packetNumber, const BYTE* block, int blockSize)
{
    std::vector<BYTE> out = RequestHeader(FW_TYPE_DATA);
    out.reserve(kFWDataHeaderSize + static_cast<std::size_t>(blockSize));
    PutWord(out, packetNumber);
    PutWord(out, static_cast<WORD>(blockSize));
    out.insert(out.end(), block, block + blockSize);
    return out;
}

std::vector<BYTE> FWBuildEndRequest() { return RequestHeader(FW_TYPE_END); }

// The status sits at byte 3 for file information and end, but at byte 5 for data, where the packet
// number comes first; hence the minimum lengths 5 and 7. Extra bytes are ignored, and reply is
// left untouched on false.
bool FWParseReply(const BYTE* payload, int length, FWReply& reply)
{
    if (payload == nullptr || length < kIdAndType || ReadLittleEndian<WORD>(payload) != MSG_FW_REPLY)
        return false;
    switch (payload[2]) {
    case FW_TYPE_FILE_INFO:
    case FW_TYPE_END:
        if (length < 5)
            return false;
        reply = { payload[2], 0, ReadLittleEndian<WORD>(payload + 3) };
        return true;
    case FW_TYPE_DATA:
        if (length < 7)
            return false;
        reply = { payload[2], ReadLittleEndian<WORD>(payload + 3), ReadLittleEndian<WORD>(payload + 5) };
        return true;
    default:
        return false;
    }
}

// ---- Reply tracker ---------------------------------------------------------------

void CFWReplyTracker::ClearReply()
{
    m_replyId = 0;
    m_replyType = -1;
    m_replyNumber = 0;
    // Not 0, which means success: a cleared reply must not read as acknowledged.
    m_replyStatus = -1;
}

// TRUE only when the reply accepts the request recorded last. A reply of another type is dropped
// without setting invalidNumber.
BOOL CFWReplyTracker::Accept(const BYTE* payload, int length, bool* invalidNumber, WORD* number)
{
    if (invalidNumber)
        *invalidNumber = false;
    FWReply reply;
    if (!FWParseReply(payload, length, reply) || reply.type != m_lastType)
        return FALSE;
    if (reply.type != FW_TYPE_DATA) {
        if (IsAcknowledged())
            return FALSE; // answered already: a second reply changes nothing
        m_replyId = MSG_FW_REPLY;
        m_replyType = reply.type;
        m_replyStatus = reply.status;
        m_packetCount = 0;
        // A refusal is recorded too, but doesn't count as acknowledged, so a later good reply can
        // still replace it.
        return reply.status == 0;
    }
    // Once the block is counted, a repeat of its reply (or any other) must
    // not count the next one before it went out.
    if (reply.status != 0 || reply.packetNumber != static_cast<WORD>(m_packetCount) || IsAcknowledged()) {
        // Set for an error status and for a block already counted as well as for a wrong number.
        if (invalidNumber)
            *invalidNumber = true;
        if (number)
            *number = reply.packetNumber;
        return FALSE;
    }
    m_replyId = MSG_FW_REPLY;
    m_replyType = reply.type;
    m_replyNumber = reply.packetNumber;
    m_replyStatus = reply.status;
    ++m_packetCount;
    return TRUE;
}

BOOL CFWReplyTracker::IsAcknowledged() const
{
    if (m_replyStatus != 0 || m_replyId != MSG_FW_REPLY || m_replyType != m_lastType)
        return FALSE;
    // Accept has already counted the block: after block 0 the count is 1 and the reply number 0.
    // The WORD casts keep this true on wrap-around, where number 65535 plus 1 and count 65536 both
    // become 0.
    if (m_lastType == FW_TYPE_DATA)
        return static_cast<WORD>(m_packetCount) == static_cast<WORD>(m_replyNumber + 1);
    return TRUE;
}

// ---- Link ------------------------------------------------------------------------

CFWDownloadSerial::CFWDownloadSerial()
    : CHDLCSerialCE(kFirstPort, kLinkBaud)
    , m_hReplyEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

CFWDownloadSerial::~CFWDownloadSerial()
{
    // The reading thread calls OnFrame: it ends before this part goes.
    Stop();
    CloseImage();
    if (m_hReplyEvent)
        CloseHandle(m_hReplyEvent);
}

void CFWDownloadSerial::SetPortSettings(int port, int baud)
{
    SetPortNumber(port);
    SetBaud(baud);
}

// Starts the thread but doesn't open the image; a bad path shows up in SendFileInfo. The block
// size limit matters because SendDataPacket reads into a fixed array of kFWMaxBlockSize bytes.
BOOL CFWDownloadSerial::OpenLink(int port, const std::u16string& path, int blockSize)
{
    if (blockSize < 1 || blockSize > kFWMaxBlockSize)
        return FALSE;
    // A second download on this object: the previous thread has ended.
    CWorkerThread::Stop();
    SetPortSettings(port, kLinkBaud);
    m_strImagePath = path;
    m_nBlockSize = blockSize;
    m_lastPacket.clear();
    // The path may name another image now, so the checksum must be computed anew.
    m_bCrcKnown = false;
    ClearRx(); // a frame cut off by the last download's end
    {
        std::lock_guard lock(m_mutex);
        m_tracker = CFWReplyTracker {};
    }
    return CWorkerThread::Start();
}

BOOL CFWDownloadSerial::CloseLink()
{
    CloseImage();
    CWorkerThread::Stop();
    if (IsOpen())
        ClosePort();
    return TRUE;
}

// May be called repeatedly. The image size is kept, while GetImagePosition reports 0 once the file
// is closed.
void CFWDownloadSerial::CloseImage()
{
    if (m_pImage)
        std::fclose(m_pImage);
    m_pImage = nullptr;
    m_bEndOfImage = false;
}

// The caller holds m_mutex, so no reply can be accepted between clearing the tracker and resetting
// the event.
void CFWDownloadSerial::ClearReplyLocked()
{
    m_tracker.ClearReply();
    // A wait for this request's answer must not wake for the last one's.
    if (m_hReplyEvent)
        ResetEvent(m_hReplyEvent);
}

// kSent means the frame was written, not that it was answered; WaitForReply or IsAckReceived tells
// that. Requests other than data restart the block numbering at 0.
int CFWDownloadSerial::Send(int type, const std::vector<BYTE>& request)
{
    {
        // Recorded before the frame goes: a quick module may answer before
        // the write returns.
        std::lock_guard lock(m_mutex);
        ClearReplyLocked();
        m_tracker.RecordRequest(type);
        if (type != FW_TYPE_DATA)
            m_tracker.ResetPacketCount();
    }
    if (!SendFrame(request.data(), static_cast<int>(request.size())))
        return kWriteFailed;
    return kSent;
}

int CFWDownloadSerial::SendFileInfo()
{
    {
        // Cleared before anything can fail, so an early return doesn't leave an older
        // acknowledgement standing.
        std::lock_guard lock(m_mutex);
        ClearReplyLocked();
    }
    CloseImage();
    m_llImageSize = 0;
    m_llImagePosition = 0;
    long long size = 0;
    std::string why;
    std::FILE* file = FWOpenImage(m_strImagePath, &size, &why);
    if (!file) {
        Trace(
            "%s : %s is no image to send (%s).\r\n", kTag, platform::Utf16ToUtf8(m_strImagePath).c_str(), why.c_str());
        return kNoImage;
    }
    // Once a download: a resend of the file information reuses it, so a big
    // image is not read again for each of the ten sends.
    if (!m_bCrcKnown) {
        ++m_nCrcPasses;
        if (!CalcFileCrc16(file, m_wImageCrc)) {
            std::fclose(file);
            return kReadFailed;
        }
        // The checksum pass left the file at its end; the data blocks must start from byte 0.
        if (std::fseek(file, 0, SEEK_SET) != 0) {
            std::fclose(file);
            return kReopenFailed;
        }
        m_bCrcKnown = true;
    }
    if (Send(FW_TYPE_FILE_INFO,
            FWBuildFileInfoRequest(static_cast<DWORD>(size), m_wImageCrc, static_cast<WORD>(m_nBlockSize)))
        != kSent) {
        std::fclose(file);
        return kWriteFailed;
    }
    // Handed over only after the request was written. After any failure m_pImage stays null and
    // SendDataPacket answers kImageNotOpen.
    m_pImage = file;
    m_llImageSize = size;
    return kSent;
}

// Call this only once the previous block is acknowledged. Each call reads on in the image, but the
// packet number moves only with an accepted reply, so an unanswered block needs ResendLastPacket
// instead.
int CFWDownloadSerial::SendDataPacket()
{
    if (!m_pImage) {
        std::lock_guard lock(m_mutex);
        ClearReplyLocked();
        return kImageNotOpen;
    }
    std::array<BYTE, kFWMaxBlockSize> block {};
    const std::size_t read = std::fread(block.data(), 1, static_cast<std::size_t>(m_nBlockSize), m_pImage);
    // Counts image bytes without padding. With 256-byte blocks, a 1000-byte image gives three full
    // blocks, then 232 bytes plus 24 zeros, and the position ends at 1000.
    m_llImagePosition += static_cast<long long>(read);
    // A short read is the end: the block goes out padded with zeros (and when
    // the size is a multiple of the block size, that is a block of zeros).
    if (read < static_cast<std::size_t>(m_nBlockSize))
        m_bEndOfImage = true;
    {
        std::lock_guard lock(m_mutex);
        ClearReplyLocked();
        m_tracker.RecordRequest(FW_TYPE_DATA);
        m_lastPacket = FWBuildDataRequest(static_cast<WORD>(m_tracker.PacketCount()), block.data(), m_nBlockSize);
    }
    if (!SendFrame(m_lastPacket.data(), static_cast<int>(m_lastPacket.size())))
        return kWriteFailed;
    return kSent;
}

// Sends the stored bytes again under the same number, without touching the image position.
int CFWDownloadSerial::ResendLastPacket()
{
    if (m_lastPacket.empty())
        return kImageNotOpen;
    {
        std::lock_guard lock(m_mutex);
        // The reply may arrive after the caller's wait ran out. Resending then would clear that
        // acknowledgement, and the reply to the repeat would be rejected, as the count has moved
        // on.
        if (m_tracker.LastRequestType() == FW_TYPE_DATA && m_tracker.IsAcknowledged())
            return kAlreadyAcknowledged;
        ClearReplyLocked();
        m_tracker.RecordRequest(FW_TYPE_DATA);
    }
    if (!SendFrame(m_lastPacket.data(), static_cast<int>(m_lastPacket.size())))
        return kWriteFailed;
    return kSent;
}

int CFWDownloadSerial::SendEnd()
{
    CloseImage();
    return Send(FW_TYPE_END, FWBuildEndRequest());
}

BOOL CFWDownloadSerial::IsAckReceived()
{
    std::lock_guard lock(m_mutex);
    return m_tracker.IsAcknowledged();
}

// No open image counts as the end, so a loop sending blocks stops after a failed open too.
BOOL CFWDownloadSerial::IsEndOfImage() { return !m_pImage || m_bEndOfImage; }

long long CFWDownloadSerial::GetImagePosition() { return m_pImage ? m_llImagePosition : 0; }

long long CFWDownloadSerial::GetImageSize() { return m_llImageSize; }

// TRUE only for an accepted reply; a timeout, a stop and a refused reply that runs into the
// timeout all give FALSE. The event resets itself, so one reply wakes one wait.
BOOL CFWDownloadSerial::WaitForReply(DWORD milliseconds, HANDLE stop)
{
    if (!m_hReplyEvent) {
        // Without an event the time is still spent, so a caller that retries doesn't spin.
        if (stop)
            WaitForSingleObject(stop, milliseconds);
        else
            Sleep(milliseconds);
        return FALSE;
    }
    // The reply comes first because the lowest signalled index is returned: if stop is set as
    // well, the reply still counts.
    const HANDLE handles[2] = { m_hReplyEvent, stop };
    return WaitForMultipleObjects(stop ? 2 : 1, handles, FALSE, milliseconds) == WAIT_OBJECT_0;
}

BOOL CFWDownloadSerial::OnReceivePacket(const BYTE* payload, int length)
{
    bool invalidNumber = false;
    WORD number = 0;
    BOOL acknowledged;
    {
        std::lock_guard lock(m_mutex);
        acknowledged = m_tracker.Accept(payload, length, &invalidNumber, &number);
        // Under the lock, so it can't land after the next request cleared it.
        if (acknowledged && m_hReplyEvent)
            SetEvent(m_hReplyEvent);
    }
    // Traced after the lock is released, so a sender doesn't wait for the output.
    if (invalidNumber)
        Trace("%s : Invalid Packet Number is received. [%d] Or Has an Error.\r\n", kTag, number);
    return acknowledged;
}

// The result is the same for any reply; acceptance reaches the sender through the tracker and the
// event.
int CFWDownloadSerial::OnFrame(const BYTE* payload, int length)
{
    OnReceivePacket(payload, length);
    return 1;
}
