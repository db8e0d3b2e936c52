/*
 * Plays the module's end of a raw packet download: it gathers bytes, finds the packets in them,
 * builds the image and tells the caller what to answer. Feed appends to the buffer, PacketAt
 * measures the packet at its front, and Take cuts that out, applies a fault if one fits and passes
 * packets that are not resends to Stored, which changes the image. Begin has to come first, as
 * Feed and Idle return nothing while no download is active. The public methods lock the mutex and
 * the private ones count on it being held, so a private method must not lock it again.
 */
#include "tools/velka-sim/F082Module.h"

#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "VelkaGUI/FWDownload/F082Packet.h"

#include <algorithm>
#include <cstdio>

namespace velka::sim {

namespace {

// 03 at `stop` and the CRC of everything before it right behind.
bool Checks(const Bytes& buffer, std::size_t stop)
{
    // The CRC runs over stop + 1 bytes, the 03 included, and follows low byte first. The caller
    // makes sure that stop + 2 is inside the buffer. For a header stop is 5, so the CRC lies in
    // bytes 6 and 7.
    return buffer[stop] == kF082Stop
        && FWCrc16Kermit(0, buffer.data(), stop + 1) == ReadLittleEndian<WORD>(buffer.data() + stop + 1);
}

std::string Hex16(WORD value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", value);
    return text;
}

}

F082Module::F082Module(std::string outputPath)
    : m_outputPath(std::move(outputPath))
{
}

void F082Module::AddFault(const DownloadFault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back({ fault, false });
}

// The last image, its size and the completed count survive this; an accepted header replaces the
// first two. Faults already used stay used.
void F082Module::Begin(Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    m_active = true;
    m_lastByte = now;
    m_buffer.clear();
    m_haveHeader = false;
    m_resendOf.clear();
}

void F082Module::Abandon()
{
    std::lock_guard lock(m_mutex);
    Finish();
}

bool F082Module::IsActive() const
{
    std::lock_guard lock(m_mutex);
    return m_active;
}

Bytes F082Module::Received() const
{
    std::lock_guard lock(m_mutex);
    // A copy made under the lock, so the caller can read it while Feed goes on storing.
    return m_image;
}

int F082Module::Completed() const
{
    std::lock_guard lock(m_mutex);
    return m_completed;
}

std::size_t F082Module::Announced() const
{
    std::lock_guard lock(m_mutex);
    return m_size;
}

// The image, announced size and completed count are left alone, so they can still be read after
// the download.
void F082Module::Finish()
{
    m_active = false;
    m_buffer.clear();
    m_haveHeader = false;
    m_resendOf.clear();
}

long F082Module::PacketAt(Kind& kind) const
{
    const std::size_t have = m_buffer.size();
    auto header = [&]() -> long {
        if (have < static_cast<std::size_t>(kF082HeaderLength))
            return 0;
        return Checks(m_buffer, 5) ? kF082HeaderLength : -1;
    };
    if (!m_haveHeader) {
        kind = Kind::Header;
        return header();
    }
    // Three bytes are enough to see the end mark or the data length.
    if (have < 3)
        return 0;
    // This can't wrap, as Stored never lets the image grow past m_size.
    const std::size_t left = m_size - m_image.size();
    long found;
    if (left == 0 && m_buffer[1] == kF082EndMark) {
        kind = Kind::End;
        found = have < static_cast<std::size_t>(kF082EndLength) ? 0 : Checks(m_buffer, 4) ? kF082EndLength : -1;
    } else {
        kind = Kind::Data;
        const std::size_t n = ReadLittleEndian<WORD>(m_buffer.data() + 1);
        // The limit by what is left is lifted once the image is full, so a resend of the last
        // block is still recognised as a packet. With n = 4 the 03 sits at index 7 and the packet
        // is 10 bytes long.
        if (n < 1 || n > static_cast<std::size_t>(kF082MaxBlock) || (left > 0 && n > left))
            found = -1;
        else
            found = have < n + kF082DataOverhead ? 0 : Checks(m_buffer, n + 3) ? static_cast<long>(n) + 6 : -1;
    }
    if (found > 0)
        return found;
    // A host that starts over sends a header where a data packet was due.
    const long again = header();
    if (again > 0) {
        kind = Kind::Header;
        return again;
    }
    return found;
}

// The first fault that fits wins, in the order they were added. The pointer goes into m_faults,
// which AddFault may move, so it is good only while the lock is held.
const DownloadFault* F082Module::TakeFault(int type, int index)
{
    for (ActiveFault& active : m_faults) {
        const DownloadFault& f = active.fault;
        // The packet number counts for data only, and a negative one fits every data packet. A
        // used fault is passed over unless it is set to always.
        if (f.type != type || (type == 1 && f.packet >= 0 && f.packet != index) || (active.used && !f.always))
            continue;
        active.used = true;
        return &f;
    }
    return nullptr;
}

void F082Module::DropStalePartial(Clock::time_point now)
{
    if (!m_buffer.empty() && now - m_lastByte >= kResyncGap)
        m_buffer.clear();
}

std::vector<F082Module::Action> F082Module::Feed(const BYTE* data, std::size_t count, Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    std::vector<Action> actions;
    if (!m_active)
        return actions;
    // Must run before m_lastByte is set to now, or the gap would always measure zero.
    DropStalePartial(now);
    m_lastByte = now;
    m_buffer.insert(m_buffer.end(), data, data + count);
    for (;;) {
        const auto start = std::find(m_buffer.begin(), m_buffer.end(), kF082Start);
        // Without a start byte, find returns the end and this empties the buffer.
        m_buffer.erase(m_buffer.begin(), start);
        if (m_buffer.empty())
            break;
        Kind kind = Kind::Data;
        const long length = PacketAt(kind);
        if (length < 0) {
            // Only the 02 itself goes, as a real packet may begin among the bytes right behind it.
            m_buffer.erase(m_buffer.begin());
            continue;
        }
        if (length == 0)
            break;
        actions.push_back(Take(kind, static_cast<std::size_t>(length)));
        // Finish also drops any bytes that came in behind the closing packet.
        if (actions.back().done) {
            Finish();
            break;
        }
    }
    return actions;
}

std::vector<F082Module::Action> F082Module::Idle(Clock::time_point now)
{
    std::lock_guard lock(m_mutex);
    std::vector<Action> actions;
    if (!m_active)
        return actions;
    DropStalePartial(now);
    // The silence counts from the last Feed, or from Begin when the host never sent anything. It
    // is noticed only when Idle is called.
    if (now - m_lastByte >= kSilenceEnd) {
        Finish();
        Action action;
        action.done = true;
        action.description = "F082 download: 3 s of silence, back to link frames";
        actions.push_back(std::move(action));
    }
    return actions;
}

F082Module::Action F082Module::Take(Kind kind, std::size_t length)
{
    const Bytes packet(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(length));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(length));
    const bool resend = !m_resendOf.empty() && packet == m_resendOf;
    const int type = kind == Kind::Header ? 0 : kind == Kind::Data ? 1 : 2;
    // A resend keeps the number of the packet it repeats, so a fault set for that number can fit
    // it again. A new data packet gets the stored count plus one.
    const int index = kind != Kind::Data ? 0 : resend ? m_resendIndex : m_dataPackets + 1;
    // Only the very next packet can be the resend: images repeat blocks.
    m_resendOf.clear();
    const char* name = kind == Kind::Header ? "header" : kind == Kind::Data ? "data" : "end";
    Action action;
    action.packetBytes = length;
    action.packet = packet;
    action.description
        = std::string("F082 ") + name + (kind == Kind::Data ? " " + std::to_string(index) : std::string());
    const DownloadFault* fault = TakeFault(type, index);
    using K = DownloadFaultKind;
    // Lost and corrupt return before Stored, so neither the image nor the packet count changes.
    if (fault && fault->kind == K::Lost) {
        action.description += ": lost (fault)";
        return action;
    }
    if (fault && fault->kind == K::Corrupt) {
        action.description += ": CRC does not check (fault corrupt), no answer";
        return action;
    }
    // The bytes are already in the image, so a resend is only acknowledged. A resent end closes
    // the download here, because the fault on the first one kept it open.
    if (resend) {
        action.reply = { kF082Ack };
        action.description += ": resend, acknowledged";
        if (kind == Kind::End)
            action.done = true;
    } else {
        const Action stored = Stored(kind, packet, index);
        action.reply = stored.reply;
        action.done = stored.done;
        action.description += stored.description;
    }
    // An empty reply means Stored refused the packet; the fault then has no answer to change, and
    // no resend is remembered.
    if (!fault || action.reply.empty())
        return action;
    switch (fault->kind) {
    case K::NoReply:
        action.reply.clear();
        action.description += ", fault noreply";
        break;
    case K::Delay:
        action.delayMs = fault->value;
        action.description += ", fault delay " + std::to_string(fault->value) + " ms";
        break;
    case K::Wrong:
        action.reply = { kWrongByte };
        action.description += ", fault wrong";
        break;
    case K::Prefix:
        action.reply = { kPrefixByte, kF082Ack };
        action.description += ", fault prefix";
        break;
    case K::Vanish:
        action.reply.clear();
        action.vanishMs = fault->value;
        action.description += ", fault vanish " + std::to_string(fault->value) + " ms";
        break;
    case K::Restart:
        action.reply.clear();
        action.restart = true;
        action.done = true;
        action.description += ", fault restart: the download is forgotten";
        // Returns early because the download is over, so no resend is awaited.
        return action;
    default:
        return action;
    }
    // Its resend is still to come: the download stays open for it.
    m_resendOf = packet;
    m_resendIndex = index;
    // After a faulted end the image is already written and counted; only the closing waits, for
    // the resend or for the silence.
    action.done = false;
    return action;
}

// Each refusal returns early with an empty reply, and only a case that runs through to the bottom
// gets the 'U'.
F082Module::Action F082Module::Stored(Kind kind, const Bytes& packet, int index)
{
    Action action;
    switch (kind) {
    case Kind::Header: {
        const std::size_t size = ReadLittleEndian<DWORD>(packet.data() + 1);
        action.description = ": size " + std::to_string(size);
        // A refused size returns before any member changes, so a download already under way keeps
        // its image.
        if (size == 0 || size > FirmwareReceiver::kMaxImageSize) {
            action.description += ", refused";
            return action;
        }
        m_haveHeader = true;
        m_size = size;
        m_image.clear();
        m_dataPackets = 0;
        break;
    }
    case Kind::Data: {
        const std::size_t n = ReadLittleEndian<WORD>(packet.data() + 1);
        // Reached when the image is full and a data packet comes that is not a resend.
        if (m_image.size() + n > m_size) {
            action.description = ": " + std::to_string(n) + " bytes past the announced size, not taken";
            return action;
        }
        m_image.insert(m_image.end(), packet.begin() + 3, packet.begin() + 3 + static_cast<std::ptrdiff_t>(n));
        m_dataPackets = index;
        action.description = ": " + std::to_string(n) + " bytes stored (" + std::to_string(m_image.size()) + " of "
            + std::to_string(m_size) + ")";
        break;
    }
    case Kind::End: {
        const WORD announced = ReadLittleEndian<WORD>(packet.data() + 2);
        // PacketAt reports an end only when nothing is left to come, so this covers the complete
        // image.
        const WORD crc = FWCrc16Kermit(0, m_image.data(), m_image.size());
        action.description = ": image CRC " + Hex16(announced);
        if (crc != announced) {
            action.description += ", the image's is " + Hex16(crc) + ", no answer";
            return action;
        }
        action.description += " matches, image of " + std::to_string(m_image.size()) + " bytes";
        std::string why;
        if (!WriteOutput(why)) {
            // No 'U': the host tries the end again, then fails and keeps its image.
            action.description += " not stored in " + m_outputPath + " (" + why + "), no answer";
            return action;
        }
        ++m_completed;
        action.done = true;
        action.description += " stored" + (m_outputPath.empty() ? "" : " in " + m_outputPath);
        break;
    }
    }
    action.reply = { kF082Ack };
    return action;
}

bool F082Module::WriteOutput(std::string& why) const
{
    // Without a path there is nothing to write, which counts as success and leaves why untouched.
    return m_outputPath.empty() || WriteImageFile(m_outputPath, m_image.data(), m_image.size(), why);
}

}
