/*
 * Answers the three firmware requests (information, block, end) as a module would, and parses the
 * faults that spoil those answers. OnRequest looks for a fault, lets FileInfo, Block or End do the
 * work and build the reply, then changes the finished action to suit the fault. An accepted
 * information request has to come first: it sets the size, CRC and block size that Block and End
 * check against. The receiver's public methods lock its mutex and the private ones rely on that
 * lock. Nothing is sent from here; the caller gets an action that describes what to do.
 */
#include "tools/velka-sim/Firmware.h"

#include "CECommonFiles/CRC/Crc16Kermit.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "platform/File.h"
#include "platform/Text.h"
#include "tools/velka-sim/ModuleIdentity.h"

#include <algorithm>
#include <cstdio>

namespace velka::sim {

namespace {

constexpr WORD kReplyId = 0x200A;
constexpr WORD kStatusOk = 0;
constexpr WORD kStatusRefused = 1;
// 1 + 4 + 2 + 2 bytes.
constexpr std::size_t kFileInfoLength = 9; // type, size, CRC, block size
constexpr std::size_t kBlockHeaderLength = 5; // type, number, block size
// One day, 86400000 ms, which still fits an int.
constexpr int kMaxFaultMs = 24 * 60 * 60 * 1000;

// Everything but 0 and 1 reads as end, which holds because OnRequest turns away types above 2
// first.
const char* TypeName(int type)
{
    switch (type) {
    case 0:
        return "information";
    case 1:
        return "block";
    default:
        return "end";
    }
}

// The words are views into the text, so they are good only as long as it lives.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t')
            ++i;
        // Blanks at the end of the text leave nothing after start, and no empty word is added.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

}

// Reads a type, an optional packet number for data, a kind with its value, and an optional
// "always". "data 3 delay 500 always" gives type 1, packet 3, Delay, value 500 and always set. On
// false the error is filled and the fault may be half set.
bool ParseDownloadFault(std::string_view text, DownloadFault& fault, std::string& error)
{
    const std::vector<std::string_view> words = Words(text);
    std::size_t at = 0;
    fault = DownloadFault {};
    // Steps past the word only when it was a number, and otherwise names in the error what was
    // expected there.
    auto number = [&](long long max, int& out, const char* what) {
        long long value = 0;
        if (at >= words.size() || !ParseNumber(words[at], max, value)) {
            error = std::string("fault needs ") + what;
            return false;
        }
        out = static_cast<int>(value);
        ++at;
        return true;
    };
    if (at >= words.size()) {
        error = "fault needs info, data or end";
        return false;
    }
    if (words[at] == "info" || words[at] == "header")
        fault.type = 0;
    else if (words[at] == "data")
        fault.type = 1;
    else if (words[at] == "end")
        fault.type = 2;
    else {
        error = "fault needs info, data or end, not \"" + std::string(words[at]) + "\"";
        return false;
    }
    ++at;
    // The number is tried only when the word starts with a digit, so "data noreply" keeps the
    // default packet and goes on to the kind.
    if (fault.type == 1 && at < words.size() && !words[at].empty() && words[at][0] >= '0' && words[at][0] <= '9'
        && !number(0xFFFF, fault.packet, "a packet number up to 65535"))
        return false;
    if (at >= words.size()) {
        error = "fault needs noreply, delay MS, number, cut L, corrupt, nak or vanish MS";
        return false;
    }
    const std::string_view kind = words[at++];
    if (kind == "noreply")
        fault.kind = DownloadFaultKind::NoReply;
    else if (kind == "delay") {
        fault.kind = DownloadFaultKind::Delay;
        if (!number(kMaxFaultMs, fault.value, "the delay in ms"))
            return false;
    } else if (kind == "number" && fault.type == 1)
        fault.kind = DownloadFaultKind::WrongNumber;
    else if (kind == "cut") {
        fault.kind = DownloadFaultKind::Cut;
        // A data answer has 7 bytes, so 6 still cuts it short. The other answers have 5, and a
        // longer limit leaves them whole.
        if (!number(6, fault.value, "the length to cut the answer to (0 to 6)"))
            return false;
    } else if (kind == "corrupt")
        fault.kind = DownloadFaultKind::Corrupt;
    else if (kind == "nak")
        fault.kind = DownloadFaultKind::Nak;
    else if (kind == "vanish") {
        fault.kind = DownloadFaultKind::Vanish;
        if (!number(kMaxFaultMs, fault.value, "the ms until the port returns"))
            return false;
    } else if (kind == "lost")
        fault.kind = DownloadFaultKind::Lost;
    else if (kind == "wrong")
        fault.kind = DownloadFaultKind::Wrong;
    else if (kind == "prefix")
        fault.kind = DownloadFaultKind::Prefix;
    else if (kind == "restart")
        fault.kind = DownloadFaultKind::Restart;
    else {
        // "number" with info or end falls through to here as well, hence the extra hint.
        error = "unknown fault \"" + std::string(kind) + "\""
            + (kind == "number" ? " (only data answers carry a number)" : "");
        return false;
    }
    if (at < words.size() && words[at] == "always") {
        fault.always = true;
        ++at;
    }
    // Left-over words are an error, so "end noreply 5" is refused rather than read as "end
    // noreply".
    if (at < words.size()) {
        error = "unexpected \"" + std::string(words[at]) + "\"";
        return false;
    }
    return true;
}

bool DownloadFaultFits(const DownloadFault& fault, bool rawDownload, std::string& error)
{
    using K = DownloadFaultKind;
    const bool shared
        = fault.kind == K::NoReply || fault.kind == K::Delay || fault.kind == K::Corrupt || fault.kind == K::Vanish;
    const bool rawOnly
        = fault.kind == K::Lost || fault.kind == K::Wrong || fault.kind == K::Prefix || fault.kind == K::Restart;
    // For kinds that are not shared, the two flags have to agree. Nak has rawOnly false, so it
    // passes for the framed download and fails for the raw one; Lost is the other way round.
    if (shared || rawOnly == rawDownload)
        return true;
    error = rawDownload ? "the 0xF082 download knows lost, noreply, delay, corrupt, wrong, prefix, vanish and restart"
                        : "lost, wrong, prefix and restart belong to the 0xF082 download (--profile VelkaGUI)";
    return false;
}

FirmwareReceiver::FirmwareReceiver(std::string outputPath)
    : m_outputPath(std::move(outputPath))
{
}

void FirmwareReceiver::AddFault(const DownloadFault& fault)
{
    std::lock_guard lock(m_mutex);
    m_faults.push_back({ fault, false });
}

Bytes FirmwareReceiver::Received() const
{
    std::lock_guard lock(m_mutex);
    // The image has its full announced size from the start, so only the part filled so far is
    // copied.
    return Bytes(m_image.begin(), m_image.begin() + static_cast<std::ptrdiff_t>(m_received));
}

int FirmwareReceiver::Ends() const
{
    std::lock_guard lock(m_mutex);
    return m_ends;
}

// The first unused fault of this type wins, or a used one set to always. One with a packet number
// needs an exact match, so it never fits a request too short to carry a number, which comes in as
// -1. The pointer is good only under the lock, as AddFault may move the list.
const DownloadFault* FirmwareReceiver::TakeFault(int type, int number)
{
    for (ActiveFault& active : m_faults) {
        const DownloadFault& f = active.fault;
        if (f.type != type || (f.packet >= 0 && f.packet != number) || (active.used && !f.always))
            continue;
        active.used = true;
        return &f;
    }
    return nullptr;
}

// Builds the reply with each number low byte first. Only blocks carry their number: block 258 with
// status 0 becomes 0A 20 01 02 01 00 00, while the other types leave out the two number bytes and
// have 5 in all.
Bytes FirmwareReceiver::Answer(int type, WORD number, WORD status) const
{
    Bytes message { static_cast<BYTE>(kReplyId & 0xFF), static_cast<BYTE>(kReplyId >> 8), static_cast<BYTE>(type) };
    if (type == 1) {
        message.push_back(static_cast<BYTE>(number & 0xFF));
        message.push_back(static_cast<BYTE>(number >> 8));
    }
    message.push_back(static_cast<BYTE>(status & 0xFF));
    message.push_back(static_cast<BYTE>(status >> 8));
    return message;
}

DownloadAction FirmwareReceiver::OnRequest(const BYTE* data, std::size_t length)
{
    std::lock_guard lock(m_mutex);
    // Has to come before data[0] is read. No reply goes out, as an answer repeats the type.
    if (length < 1)
        return { false, {}, FrameFault::None, 0, -1, "firmware request without a type (ignored)" };
    const int type = data[0];
    if (type > 2)
        return { false, {}, FrameFault::None, 0, -1, "firmware request of unknown type " + std::to_string(type) };
    const int number = type == 1 && length >= 3 ? ReadLittleEndian<WORD>(data + 1) : -1;
    const DownloadFault* fault = TakeFault(type, number);
    // Delay is only a filler here: kind is not used unless there is a fault.
    const DownloadFaultKind kind = fault ? fault->kind : DownloadFaultKind::Delay;
    // Vanish returns before the request is handled, so a block that hits it is not stored and is
    // still the expected one when it comes again.
    if (fault && kind == DownloadFaultKind::Vanish) {
        DownloadAction action;
        action.vanishMs = fault->value;
        action.description = std::string("firmware ") + TypeName(type)
            + (number >= 0 ? " " + std::to_string(number) : "") + ": fault vanish " + std::to_string(fault->value)
            + " ms";
        return action;
    }
    // Nak goes into the handler instead of changing the reply afterwards, so a refused information
    // request or block leaves the download's state as it was.
    const bool refuse = fault && kind == DownloadFaultKind::Nak;
    DownloadAction action = type == 0 ? FileInfo(data, length, refuse)
        : type == 1                   ? Block(data, length, refuse)
                                      : End(refuse);
    // From here on the request has been handled. A block under noreply is already stored, and its
    // repeat is answered as a repeat.
    if (!fault)
        return action;
    std::string what;
    switch (kind) {
    case DownloadFaultKind::NoReply:
        action.reply = false;
        what = "noreply";
        break;
    case DownloadFaultKind::Delay:
        action.delayMs = fault->value;
        what = "delay " + std::to_string(fault->value) + " ms";
        break;
    case DownloadFaultKind::WrongNumber:
        // The block number sits in bytes 3 and 4. Block 4 is answered as 5, and 65535 wraps to 0.
        if (action.message.size() >= 5) {
            const WORD wrong = static_cast<WORD>(ReadLittleEndian<WORD>(action.message.data() + 3) + 1);
            action.message[3] = static_cast<BYTE>(wrong & 0xFF);
            action.message[4] = static_cast<BYTE>(wrong >> 8);
        }
        what = "number";
        break;
    case DownloadFaultKind::Cut:
        // The smaller of the two lengths is used, as resize would otherwise pad a short answer
        // with zeros.
        action.message.resize(std::min<std::size_t>(action.message.size(), static_cast<std::size_t>(fault->value)));
        what = "cut to " + std::to_string(fault->value);
        // An empty message can't be framed: nothing goes out.
        action.reply = !action.message.empty();
        break;
    case DownloadFaultKind::Corrupt:
        action.frameFault = FrameFault::Corrupt;
        what = "corrupt";
        break;
    case DownloadFaultKind::Nak:
        what = "nak";
        break;
    // Vanish has returned above, and the other four belong to the raw download and leave the
    // answer alone.
    case DownloadFaultKind::Vanish:
    case DownloadFaultKind::Lost:
    case DownloadFaultKind::Wrong:
    case DownloadFaultKind::Prefix:
    case DownloadFaultKind::Restart:
        break;
    }
    action.description += ", fault " + what;
    return action;
}

DownloadAction FirmwareReceiver::FileInfo(const BYTE* data, std::size_t length, bool refuse)
{
    DownloadAction action;
    action.reply = true;
    // The last field is read from bytes 7 and 8, so all nine must be there.
    if (length < kFileInfoLength) {
        action.message = Answer(0, 0, kStatusRefused);
        action.description = "firmware information, too short: status 1";
        return action;
    }
    const std::size_t size = ReadLittleEndian<DWORD>(data + 1);
    const WORD crc = ReadLittleEndian<WORD>(data + 5);
    const int blockSize = ReadLittleEndian<WORD>(data + 7);
    char text[96];
    std::snprintf(text, sizeof text, "firmware information: size %zu, CRC %04X, block size %d", size, crc, blockSize);
    action.description = text;
    // A refusal returns before any member is set, so an earlier accepted information request and
    // its blocks stay valid.
    if (refuse || size == 0 || size > kMaxImageSize || blockSize < 1 || blockSize > kMaxBlockSize) {
        action.message = Answer(0, 0, kStatusRefused);
        action.description += ": status 1";
        return action;
    }
    // An accepted request starts over even in the middle of a download, and the blocks stored so
    // far are lost.
    m_haveInfo = true;
    m_size = size;
    m_crc = crc;
    m_blockSize = blockSize;
    m_expected = 0;
    m_received = 0;
    // Allocated whole and zeroed, so Block can copy to any offset inside it; m_received tells how
    // much of it has really come in.
    m_image.assign(size, 0);
    action.message = Answer(0, 0, kStatusOk);
    action.description += ": status 0";
    return action;
}

DownloadAction FirmwareReceiver::Block(const BYTE* data, std::size_t length, bool refuse)
{
    DownloadAction action;
    action.reply = true;
    if (length < kBlockHeaderLength) {
        action.message = Answer(1, 0, kStatusRefused);
        action.description = "firmware block, too short: status 1";
        return action;
    }
    const WORD number = ReadLittleEndian<WORD>(data + 1);
    const int blockSize = ReadLittleEndian<WORD>(data + 3);
    action.description = "firmware block " + std::to_string(number);
    // Every block has to bring the full block size, the last one too, even though only the bytes
    // up to the image size are used. m_haveInfo also keeps blocks out until there is an image to
    // copy into.
    const bool wellFormed = m_haveInfo && blockSize == m_blockSize && length >= kBlockHeaderLength + m_blockSize;
    if (refuse || !wellFormed) {
        action.message = Answer(1, number, kStatusRefused);
        action.description += wellFormed ? ": status 1" : ": not the announced block size, status 1";
        return action;
    }
    // The count is cut to 16 bits because the block number has no more on the line: the block
    // counted as 65536 arrives as number 0 and still matches. The offset is taken from the count,
    // not from the number.
    if (number == static_cast<WORD>(m_expected)) {
        const std::size_t offset = static_cast<std::size_t>(m_expected) * static_cast<std::size_t>(m_blockSize);
        // Also keeps m_size - offset below from wrapping. A block that starts at or past the end
        // adds no bytes.
        if (offset < m_size) {
            // With 1000 bytes in blocks of 256, block 3 starts at 768 and gives only 232.
            const std::size_t count = std::min(static_cast<std::size_t>(m_blockSize), m_size - offset);
            std::copy(data + kBlockHeaderLength, data + kBlockHeaderLength + count,
                m_image.begin() + static_cast<std::ptrdiff_t>(offset));
            m_received = offset + count;
        }
        ++m_expected;
        action.message = Answer(1, number, kStatusOk);
        action.description += ": stored, status 0";
    } else if (m_expected > 0 && number == static_cast<WORD>(m_expected - 1)) {
        // The host repeats a block when its answer got lost, so this one is acknowledged but not
        // copied or counted again. The test for m_expected > 0 matters at the start, where 0 - 1
        // would make number 65535 look like a repeat.
        action.message = Answer(1, number, kStatusOk);
        action.description += ": repeat of the last, status 0";
    } else {
        // The expected number stays the same, so the host can still go on with the right block.
        action.message = Answer(1, number, kStatusRefused);
        action.description += ": expected " + std::to_string(static_cast<WORD>(m_expected)) + ", status 1";
    }
    return action;
}

DownloadAction FirmwareReceiver::End(bool refuse)
{
    DownloadAction action;
    action.reply = true;
    // Without accepted information there is no size or CRC to check against, and nothing is
    // written.
    if (!m_haveInfo) {
        action.message = Answer(2, 0, kStatusRefused);
        action.description = "firmware end without information: status 1";
        return action;
    }
    // Covers only the bytes received, so the zeros behind them don't count. A short image fails on
    // its size below, whatever its CRC.
    const WORD crc = FWCrc16Kermit(0, m_image.data(), m_received);
    const bool good = m_received == m_size && crc == m_crc;
    std::string why;
    // Written whatever the check gave, so a failed download also leaves the bytes that came in;
    // only the status tells the two apart.
    const bool stored = WriteOutput(why);
    char text[128];
    std::snprintf(text, sizeof text, "firmware end: %zu of %zu bytes, CRC %04X (%s)", m_received, m_size, crc,
        good ? "matches" : "does not match");
    action.description = text;
    // An image the module could not keep is no update: the host keeps its own.
    if (!stored)
        action.description += ", not stored in " + m_outputPath + " (" + why + ")";
    // Status 0 needs the full size, the right CRC, a written file and no nak fault.
    const bool ok = good && stored && !refuse;
    action.message = Answer(2, 0, ok ? kStatusOk : kStatusRefused);
    action.description += ok ? ": status 0" : ": status 1";
    if (ok)
        ++m_ends;
    return action;
}

bool FirmwareReceiver::WriteOutput(std::string& why) const
{
    // An empty path counts as stored, so a run without an output file can still end with status 0.
    return m_outputPath.empty() || WriteImageFile(m_outputPath, m_image.data(), m_received, why);
}

// Takes the path as UTF-8. The size is passed along with the pointer, so zero bytes in the image
// don't end it early.
bool WriteImageFile(const std::string& path, const BYTE* image, std::size_t size, std::string& why)
{
    // Through a temporary file, so a reader never sees half an image.
    return platform::ReplaceFile(
        platform::Utf8ToUtf16(path), std::string_view(reinterpret_cast<const char*>(image), size), &why);
}

}
