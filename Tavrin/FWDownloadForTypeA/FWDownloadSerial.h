// The module firmware update's serial link ("Type A" download).
//
//   host -> module  0x100A  type 0: size u32, CRC-16/KERMIT u16, block size u16
//                           type 1: packet number u16, block size u16, block
//                           type 2: (nothing)
//   module -> host  0x200A  type 0 or 2: status u16
//                           type 1: packet number u16, status u16
//
// Every field little-endian. A request is acknowledged by one reply of its
// own type with status 0 (and, for a block, the number just sent). Requests
// go out on the state machine's thread, replies are parsed on the reading
// thread; one lock covers the reply, the packet count and the last request.
#pragma once

#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "CECommonFiles/Serial/HDLCSerialCE.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

inline constexpr WORD MSG_FW_REQUEST = 0x100A;
inline constexpr WORD MSG_FW_REPLY = 0x200A;

// Request and reply types.
enum : int { FW_TYPE_FILE_INFO = 0, FW_TYPE_DATA = 1, FW_TYPE_END = 2 };

// The block buffers hold this much.
inline constexpr int kFWMaxBlockSize = 256;
inline constexpr int kFWDataHeaderSize = 7;

// The image as the download takes it: a regular file of 1 byte up to the
// size field's range, opened for reading at its start (without blocking on a
// FIFO or a device). Null otherwise, with the reason in `why`.
std::FILE* FWOpenImage(const std::u16string& path, long long* size, std::string* why);

std::vector<BYTE> FWBuildFileInfoRequest(DWORD size, WORD crc, WORD blockSize);
std::vector<BYTE> FWBuildDataRequest(WORD packetNumber, const BYTE* block, int blockSize);
std::vector<BYTE> FWBuildEndRequest();

// One reply as it came; false for a payload that is not a whole 0x200A reply
// of a known type (types 0 and 2 need 5 bytes, type 1 needs 7).
struct FWReply {
    int type { -1 };
    WORD packetNumber { 0 };
    WORD status { 0 };
};
bool FWParseReply(const BYTE* payload, int length, FWReply& reply);

// What the link knows of the exchange: the last request, the blocks counted
// and the reply that answered. Not locked itself; the link holds its lock.
class CFWReplyTracker {
public:
    // Before each request: no reply yet.
    void ClearReply();
    // The request about to go out.
    void RecordRequest(int type) { m_lastType = type; }
    int LastRequestType() const { return m_lastType; }

    // A reply payload. TRUE when it acknowledges the last request; anything
    // else leaves the kept reply as it was. `invalidNumber` is set for a data
    // reply with a wrong number or a non-zero status.
    BOOL Accept(const BYTE* payload, int length, bool* invalidNumber = nullptr, WORD* number = nullptr);
    BOOL IsAcknowledged() const;

    // Blocks acknowledged since the file information: the next block's number
    // (the header carries its low 16 bits).
    int PacketCount() const { return m_packetCount; }
    void ResetPacketCount() { m_packetCount = 0; }

private:
    int m_lastType { -1 };
    int m_packetCount { 0 };
    WORD m_replyId { 0 };
    int m_replyType { -1 };
    WORD m_replyNumber { 0 };
    int m_replyStatus { -1 };
};

// What the download's state machine uses of its link (a test puts a fake in).
class IFWDownloadLink {
public:
    virtual ~IFWDownloadLink() = default;
    virtual BOOL OpenLink(int port, const std::u16string& path, int blockSize) = 0;
    virtual BOOL CloseLink() = 0;
    virtual int SendFileInfo() = 0;
    virtual int SendDataPacket() = 0;
    virtual int ResendLastPacket() = 0;
    virtual int SendEnd() = 0;
    virtual BOOL IsAckReceived() = 0;
    virtual BOOL IsEndOfImage() = 0;
    virtual long long GetImagePosition() = 0;
    virtual long long GetImageSize() = 0;
    // Up to `milliseconds` for a reply that acknowledges, ended early by
    // `stop` when there is one; TRUE when one came (a hint: the caller checks
    // the acknowledgement itself).
    virtual BOOL WaitForReply(DWORD milliseconds, HANDLE stop) = 0;
};

class CFWDownloadSerial : public CHDLCSerialCE, public IFWDownloadLink {
public:
    // Results of the requests.
    enum : int {
        kSent = 0,
        kAlreadyAcknowledged = 1, // ResendLastPacket: the block was acknowledged meanwhile, nothing sent
        kReadFailed = 3, // reading the image failed
        kNoImage = 4, // missing, empty or too large for the size field
        kWriteFailed = 5,
        kReopenFailed = 7, // the image could not be rewound for the blocks
        kImageNotOpen = 9,
    };

    CFWDownloadSerial();
    ~CFWDownloadSerial() override;

    // Port, path and block size (1..256), then the reading thread, which opens
    // "COM<port>:" by itself. TRUE when the thread started. (Not Open and
    // Close: the port's virtual Close has the same signature, and the reading
    // thread calls it.)
    BOOL OpenLink(int port, const std::u16string& path, int blockSize) override;
    // Closes the image, stops the reading thread and the port. TRUE.
    BOOL CloseLink() override;

    int SendFileInfo() override;
    int SendDataPacket() override;
    // The kept block again, unless it was acknowledged meanwhile (checked and
    // the reply cleared in one step, so a reply can't slip in between).
    int ResendLastPacket() override;
    int SendEnd() override;

    BOOL IsAckReceived() override;
    BOOL IsEndOfImage() override;
    long long GetImagePosition() override;
    long long GetImageSize() override;
    BOOL WaitForReply(DWORD milliseconds, HANDLE stop) override;

    void SetPortSettings(int port, int baud);

    // The frame handler: a reply, on the reading thread.
    BOOL OnReceivePacket(const BYTE* payload, int length);
    int OnFrame(const BYTE* payload, int length) override;
    int OnCheckError() override { return 1; }
    int OnOverflow() override { return 1; }

    const std::u16string& GetImagePath() const { return m_strImagePath; }
    int GetBlockSize() const { return m_nBlockSize; }
    // How often the image was read whole for its CRC (once a download).
    int GetCrcPasses() const { return m_nCrcPasses; }

private:
    // Clears the reply, records the request and sends it.
    int Send(int type, const std::vector<BYTE>& request);
    void CloseImage();
    // No reply yet; m_mutex held.
    void ClearReplyLocked();

    std::u16string m_strImagePath { u"NoFile" };
    int m_nBlockSize { kFWMaxBlockSize };
    std::mutex m_mutex; // guards m_tracker
    CFWReplyTracker m_tracker;
    HANDLE m_hReplyEvent { nullptr }; // auto-reset: set by each acknowledging reply
    // Runner thread only.
    std::FILE* m_pImage { nullptr };
    bool m_bEndOfImage { false };
    long long m_llImagePosition { 0 };
    long long m_llImageSize { 0 };
    bool m_bCrcKnown { false }; // m_wImageCrc is this download's
    WORD m_wImageCrc { 0 };
    int m_nCrcPasses { 0 };
    std::vector<BYTE> m_lastPacket;
};
