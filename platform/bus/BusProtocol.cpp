/*
 * Builds and takes apart the names, paths and window handles used between processes, and decides
 * which inbound calls may act on a window. Decide only checks its input, against fixed rules and
 * the list of accepted message ranges, which AllowFromPeers extends and AcceptedFromPeers reads
 * under one mutex. It parses the path, looks the member up in a table and returns the action to
 * take; running it, and finding the window for a titled path, is left to the caller.
 */
#include "platform/bus/BusProtocol.h"

#include "platform/Text.h"
#include "platform/bus/Bus.h"
#include "platform/bus/BusTesting.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace platform::bus {

namespace {

constexpr std::uint64_t kForeignBit = std::uint64_t { 1 } << 62;
constexpr unsigned kPidShift = 32;
constexpr std::uint64_t kPidMask = (std::uint64_t { 1 } << 30) - 1;

constexpr UINT kWmCreate = 0x0001;
constexpr UINT kWmSetText = 0x000C;
constexpr UINT kWmGetText = 0x000D;
constexpr UINT kWmCopyData = 0x004A;

// Decision keeps only the pointer, so these must outlive it, as literals do.
constexpr const char* kUnknownMethod = "org.freedesktop.DBus.Error.UnknownMethod";
constexpr const char* kUnknownObject = "org.freedesktop.DBus.Error.UnknownObject";
constexpr const char* kInvalidArgs = "org.freedesktop.DBus.Error.InvalidArgs";
constexpr const char* kAccessDenied = "org.freedesktop.DBus.Error.AccessDenied";

constexpr UINT kWmClose = 0x0010;
constexpr UINT kFirstRegistered = 0xC000;

struct PeerRange {
    UINT first;
    UINT last;
};

// Read by the bus thread, written by the program at start-up.
struct PeerMessages {
    std::mutex mutex;
    std::vector<PeerRange> ranges { { kWmClose, kWmClose } };
};

PeerMessages& Peers()
{
    static PeerMessages* peers = new PeerMessages; // used by the bus thread until exit
    return *peers;
}

Decision Refused(const char* error, std::string why)
{
    Decision d;
    d.error = error;
    d.why = std::move(why);
    return d;
}

// "/org/velka/Window/<n>" with n a decimal without leading zeros.
bool ParseWindowPath(std::string_view path, std::uintptr_t* window, bool* titled)
{
    std::string_view base = kWindowPath;
    if (path == base) {
        *titled = true;
        *window = 0;
        return true;
    }
    // The length is tested first, so that the separator and digits[0] exist: "/org/velka/Window/"
    // alone fails here.
    if (path.size() <= base.size() + 1 || path.substr(0, base.size()) != base || path[base.size()] != '/')
        return false;
    auto digits = path.substr(base.size() + 1);
    // Ten digits are enough for 4294967295 and cannot overflow 64 bits. A leading zero is refused,
    // and with it 0 itself, which a Decision keeps for the titled path.
    if (digits.size() > 10 || digits[0] == '0')
        return false;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > 0xFFFFFFFFu)
        return false;
    *titled = false;
    *window = static_cast<std::uintptr_t>(value);
    return true;
}

struct Member {
    const char* name;
    const char* signature;
    Action action;
};
constexpr Member kWindowMembers[] = {
    { "Post", "suxx", Action::Post },
    { "Send", "suxx", Action::Send },
    { "CopyData", "xxay", Action::CopyData },
    { "Show", "i", Action::Show },
    { "BringToTop", "", Action::BringToTop },
    { "Title", "", Action::Title },
    { "Id", "", Action::Id },
};

}

// "My App" becomes org.velka.Title.tMy_20App. The underscore is escaped too, as _5F, so a title
// that holds _20 is not taken for one with a space.
std::optional<std::string> TitleBusName(std::u16string_view title)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = kTitlePrefix;
    for (unsigned char c : Utf16ToUtf8(title)) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '_';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    // Refused rather than cut, as a cut name could match another title's. The prefix takes 17 of
    // the 255 bytes.
    if (out.size() > kMaxBusName)
        return std::nullopt;
    return out;
}

std::string ProcessBusName(DWORD pid) { return kProcessPrefix + std::to_string(pid); }

std::string WindowObjectPath(std::uintptr_t window) { return std::string(kWindowPath) + "/" + std::to_string(window); }

// Pid 5 and window 7 give 0x4000000500000007. Only the low 30 bits of a pid are kept.
HWND ForeignHandle(DWORD pid, std::uint32_t window)
{
    auto value = kForeignBit | ((std::uint64_t { pid } & kPidMask) << kPidShift) | window;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}

bool IsForeignHandle(HWND hwnd)
{
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
    // Bit 63 must be clear so that negative special handles such as HWND_TOPMOST (-1), which also
    // have bit 62 set, do not count.
    return (value & kForeignBit) != 0 && (value >> 63) == 0 && ForeignPid(hwnd) != 0 && ForeignWindow(hwnd) != 0;
}

DWORD ForeignPid(HWND hwnd)
{
    auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(hwnd));
    return static_cast<DWORD>((value >> kPidShift) & kPidMask);
}

std::uint32_t ForeignWindow(HWND hwnd)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(hwnd) & 0xFFFFFFFFu);
}

bool CarriesPointer(UINT message)
{
    return message == kWmCreate || message == kWmSetText || message == kWmGetText || message == kWmCopyData;
}

bool AcceptedFromPeers(UINT message)
{
    // Tested before the ranges, so a wide range given to AllowFromPeers cannot let these through.
    if (CarriesPointer(message) || message >= kFirstRegistered)
        return false;
    auto& peers = Peers();
    std::lock_guard lock(peers.mutex);
    return std::any_of(peers.ranges.begin(), peers.ranges.end(),
        [message](const PeerRange& r) { return message >= r.first && message <= r.last; });
}

// A last below first counts as first alone: (0x0400, 0) allows just 0x0400.
void AllowFromPeers(UINT first, UINT last)
{
    auto& peers = Peers();
    std::lock_guard lock(peers.mutex);
    peers.ranges.push_back({ first, std::max(first, last) });
}

void test::ResetPeerMessages()
{
    auto& peers = Peers();
    std::lock_guard lock(peers.mutex);
    peers.ranges = { { kWmClose, kWmClose } };
}

bool IsUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow: 0xC3 gives 1, 0xE2 gives 2, a stray
        // continuation byte such as 0x80 gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size())
            return false;
        // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for one, two or three
        // bytes to follow.
        std::uint32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (d & 0x3F);
        }
        static constexpr std::uint32_t kSmallest[] = { 0, 0x80, 0x800, 0x10000 };
        // Refuses code points written longer than needed (C0 80 decodes to 0, below 0x80),
        // surrogates and values past the Unicode range.
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// The first failed check gives the error the caller sees. Name, number and data are looked at only
// after the signature matches, because ReadCall fills them by signature.
Decision Decide(const InboundCall& call)
{
    if (call.path == kProcessPath) {
        if (call.interface == kProcessInterface && call.member == "Windows" && call.signature.empty()) {
            Decision d;
            d.action = Action::Windows;
            return d;
        }
        return Refused(kUnknownMethod, "no such method on the process");
    }
    std::uintptr_t window = 0;
    bool titled = false;
    if (!ParseWindowPath(call.path, &window, &titled))
        return Refused(kUnknownObject, "no such object");
    if (call.interface != kWindowInterface)
        return Refused(kUnknownMethod, "no such interface");
    const Member* member = nullptr;
    for (const auto& m : kWindowMembers) {
        if (call.member == m.name)
            member = &m;
    }
    if (!member)
        return Refused(kUnknownMethod, "no such method");
    if (call.signature != member->signature)
        return Refused(kInvalidArgs, "wrong arguments");
    if (member->action == Action::Post || member->action == Action::Send) {
        if (call.name.size() > kMaxMessageName || !IsUtf8(call.name))
            return Refused(kInvalidArgs, "bad message name");
        // A named message skips the number check, and its number is not used. unlisted makes Serve
        // trace the refusal.
        if (call.name.empty() && !AcceptedFromPeers(call.message)) {
            Decision d = Refused(kAccessDenied, "message not accepted from other processes");
            d.unlisted = true;
            return d;
        }
        // A NUL inside would end the name early in RegisterWindowMessageW and register a different
        // one.
        if (!call.name.empty() && std::memchr(call.name.data(), 0, call.name.size()))
            return Refused(kInvalidArgs, "bad message name");
    }
    if (member->action == Action::CopyData && call.data.size() > kMaxCopyData)
        return Refused(kInvalidArgs, "copy data over 64 KiB");
    Decision d;
    d.action = member->action;
    d.window = window;
    d.titled = titled;
    return d;
}

}
