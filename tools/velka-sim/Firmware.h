// The module's side of the firmware download (requests 0x100A, replies 0x200A).
//
//   type 0  size u32, CRC u16, block size u16  -> 0x200A 00 status
//   type 1  number u16, block size u16, block  -> 0x200A 01 number status
//   type 2                                     -> 0x200A 02 status
//
// A block with the expected number is stored and acknowledged; a repeat of
// the last one is acknowledged again without storing (its answer was lost);
// any other number gets status 1. The received image (cut to `size`) is
// written to the output file at the end, which gets status 0 when
// CRC-16/KERMIT over the first `size` received bytes matches and the image
// could be written.
//
// Faults on demand, per request type and (for blocks) packet number, on the
// first matching request or on every one:
//   noreply        nothing comes back (the request is still taken)
//   delay MS       the answer comes MS ms late
//   number         a block's answer carries the next number
//   cut L          the answer is cut to its first L bytes (framed correctly)
//   corrupt        the answer's FCS is wrong
//   nak            status 1 (the request is not taken)
//   vanish MS      the port goes away and comes back MS ms later
//
// The Zaziziv module's raw download (F082Module.h) takes the same grammar
// with TYPE header (info's other name), data or end and its own kinds: lost,
// noreply, delay MS, corrupt, wrong, prefix, vanish MS, restart.
#pragma once

#include "tools/velka-sim/Wire.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

enum class DownloadFaultKind { NoReply, Delay, WrongNumber, Cut, Corrupt, Nak, Vanish, Lost, Wrong, Prefix, Restart };

struct DownloadFault {
    int type { 0 }; // 0 file information, 1 data block, 2 end
    int packet { -1 }; // data blocks: only this number (-1: any)
    DownloadFaultKind kind { DownloadFaultKind::NoReply };
    int value { 0 }; // delay or vanish ms, cut length
    bool always { false }; // every matching request, not only the first
};

// "TYPE [N] KIND [VALUE] [always]" with TYPE info, data or end (N only for
// data): "data 5 nak", "info noreply always", "end delay 1500".
bool ParseDownloadFault(std::string_view text, DownloadFault& fault, std::string& error);
// Whether the download the profile plays knows the fault's kind (raw: the
// 0xF082 download), else why not.
bool DownloadFaultFits(const DownloadFault& fault, bool rawDownload, std::string& error);

// Writes a received image whole (a temporary file renamed over `path`);
// false with the reason ("a folder", the system's text) when it could not.
bool WriteImageFile(const std::string& path, const BYTE* image, std::size_t size, std::string& why);

// What the module does about one request.
struct DownloadAction {
    bool reply { false };
    Bytes message; // the answer: 0x200A, type, ...
    FrameFault frameFault { FrameFault::None };
    int delayMs { 0 };
    int vanishMs { -1 }; // >= 0: the port goes away for this long instead
    std::string description; // for the log
};

class FirmwareReceiver {
public:
    // Images above this are refused (status 1): the size comes from the wire.
    static constexpr std::size_t kMaxImageSize = 16u << 20;
    static constexpr int kMaxBlockSize = 4096;

    // `outputPath` empty: the image is kept in memory only.
    explicit FirmwareReceiver(std::string outputPath = {});

    void AddFault(const DownloadFault& fault);
    // One request: its data after the message id.
    DownloadAction OnRequest(const BYTE* data, std::size_t length);

    // The image as received so far, cut to the announced size.
    Bytes Received() const;
    int Ends() const; // end requests answered with status 0

private:
    struct ActiveFault {
        DownloadFault fault;
        bool used { false };
    };

    // The request's own answer (status and number) and whether it was taken.
    Bytes Answer(int type, WORD number, WORD status) const;
    DownloadAction FileInfo(const BYTE* data, std::size_t length, bool refuse);
    DownloadAction Block(const BYTE* data, std::size_t length, bool refuse);
    DownloadAction End(bool refuse);
    const DownloadFault* TakeFault(int type, int number);
    // True when there is no output file or the image went into it.
    bool WriteOutput(std::string& why) const;

    mutable std::mutex m_mutex; // faults come from the scenario's thread
    std::string m_outputPath;
    std::vector<ActiveFault> m_faults;
    bool m_haveInfo { false };
    std::size_t m_size { 0 };
    WORD m_crc { 0 };
    int m_blockSize { 0 };
    unsigned m_expected { 0 }; // blocks taken; the header carries the low 16 bits
    std::size_t m_received { 0 };
    Bytes m_image;
    int m_ends { 0 };
};

}
