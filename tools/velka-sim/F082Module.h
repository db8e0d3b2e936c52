// The Zaziziv module's side of the 0xF082 firmware download: after the framed
// 82 F0 00 00 the host sends raw packets (VelkaGUI/FWDownload/F082Packet.h)
// and the module answers each good one with 'U'.
//
//   header  02 | size u32 | 03 | CRC            a new download of `size` bytes
//   data    02 | n u16 | n bytes | 03 | CRC      stored while n <= what is left
//   end     02 | 01 | image CRC | 03 | CRC       told from a 1-byte data packet by
//                                                the count: only once all is in
//
// Packets are found by structure and CRC: bytes before an 02, or an 02 whose
// packet does not check, are skipped one at a time; a partial packet is
// dropped after a 100 ms gap. The end with the right image CRC writes the
// image out and closes the download; so does a restart, or 3 s of silence.
// An end whose image cannot be written gets no 'U', as one with a wrong CRC.
//
// Faults (Firmware.h's grammar, TYPE header, data or end; data N counts the
// data packets from 1): lost (never arrives), noreply (stored, no 'U'),
// delay MS (a late 'U'), corrupt (a bit flipped on the way in: no 'U'),
// wrong (another byte instead of 'U'), prefix (a byte then 'U' in one write),
// vanish MS (the port goes away), restart (the module forgets the download
// and announces itself again). After a fault on a packet it stored, the next
// packet equal to it is its resend: acknowledged, not stored again.
#pragma once

#include "tools/velka-sim/Firmware.h"

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace velka::sim {

class F082Module {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kResyncGap = std::chrono::milliseconds(100);
    static constexpr auto kSilenceEnd = std::chrono::seconds(3);
    static constexpr BYTE kWrongByte = 0x3F;
    static constexpr BYTE kPrefixByte = 0x78;

    // What the module does about one packet (or the download's end).
    struct Action {
        Bytes reply; // raw bytes to write ('U', or a fault's)
        int delayMs { 0 };
        int vanishMs { -1 }; // >= 0: the port goes away for this long
        bool restart { false }; // announce again
        bool done { false }; // back to link frames
        std::size_t packetBytes { 0 }; // the packet's length on the line
        Bytes packet; // the packet as taken
        std::string description;
    };

    explicit F082Module(std::string outputPath = {});

    void AddFault(const DownloadFault& fault);
    // The framed enter message came: raw packets from now on.
    void Begin(Clock::time_point now);
    bool IsActive() const;
    // The host went back to link frames: the download is over.
    void Abandon();
    // Bytes from the host; one action per packet found.
    std::vector<Action> Feed(const BYTE* data, std::size_t count, Clock::time_point now);
    // No bytes for a while: resync, or the end of the download after 3 s.
    std::vector<Action> Idle(Clock::time_point now);

    // The image as stored so far, and whole images accepted.
    Bytes Received() const;
    int Completed() const;
    std::size_t Announced() const;

private:
    enum class Kind { Header, Data, End };
    struct ActiveFault {
        DownloadFault fault;
        bool used { false };
    };

    // The packet at the buffer's start: its length, 0 when more bytes are
    // needed, -1 when the 02 there starts no packet.
    long PacketAt(Kind& kind) const;
    Action Take(Kind kind, std::size_t length);
    Action Stored(Kind kind, const Bytes& packet, int index);
    const DownloadFault* TakeFault(int type, int index);
    void Finish();
    // Bytes left waiting kResyncGap or longer are dropped.
    void DropStalePartial(Clock::time_point now);
    // True when there is no output file or the image went into it.
    bool WriteOutput(std::string& why) const;

    mutable std::mutex m_mutex;
    std::string m_outputPath;
    std::vector<ActiveFault> m_faults;
    bool m_active { false };
    Clock::time_point m_lastByte {};
    Bytes m_buffer;
    bool m_haveHeader { false };
    std::size_t m_size { 0 };
    int m_dataPackets { 0 }; // stored so far
    Bytes m_image;
    Bytes m_resendOf; // a faulted packet that was stored
    int m_resendIndex { 0 };
    int m_completed { 0 };
};

}
