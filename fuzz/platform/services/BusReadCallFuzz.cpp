// Calls as another process may make them, read by the bus thread's reader:
// any path, interface and member sd-bus takes, any arguments of a signature
// built from the input. Whatever the message, the reader either refuses
// arguments that don't match one of our signatures or reads them exactly
// as sent, and Decide then gives a decision with a reason for a refusal.
//
//   byte 0: the member (from a list, or from the input at 0xF0 and up)
//   byte 1: the path likewise; byte 2: the interface likewise
//   then:   argument types, one byte each up to a 0 byte (see Append), then
//           the values each type takes from the rest
#include "platform/bus/BusRead.h"

#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using platform::bus::InboundCall;

// A message needs a bus that has begun (not a connected one): one end of a
// socket pair, whose other end nobody reads.
sd_bus* Bus()
{
    static sd_bus* bus = [] {
        int fds[2];
        sd_bus* made = nullptr;
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0 || sd_bus_new(&made) < 0
            || sd_bus_set_fd(made, fds[0], fds[0]) < 0 || sd_bus_start(made) < 0)
            std::abort();
        return made;
    }();
    return bus;
}

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint64_t Number(int bytes)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | Byte();
        return value;
    }
    std::string Text()
    {
        const std::size_t n = std::min<std::size_t>(Byte(), m_size - m_at);
        std::string out(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return out;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at { 0 };
};

const char* const kPaths[] = { "/org/velka/Window", "/org/velka/Window/131072", "/org/velka/Process", "/" };
const char* const kInterfaces[] = { "org.velka.Window", "org.velka.Process", "org.velka" };
const char* const kMembers[] = { "Post", "Send", "CopyData", "Show", "BringToTop", "Title", "Id", "Windows" };

// Up to a zero byte, as a C string goes in.
std::string CString(const std::string& text) { return text.substr(0, text.find('\0')); }

std::string Pick(Input& in, const char* const* list, std::size_t count)
{
    const std::uint8_t byte = in.Byte();
    return byte < 0xF0 ? list[byte % count] : CString(in.Text());
}

// What was appended of ours, to compare with what the reader read.
struct Sent {
    std::string signature;
    std::string text;
    std::uint32_t u { 0 };
    std::int64_t x[2] {};
    std::int32_t i { 0 };
    std::string bytes;
};

bool Append(sd_bus_message* m, char type, Input& in, Sent& sent)
{
    switch (type) {
    case 's': {
        sent.text = CString(in.Text());
        if (sd_bus_message_append_basic(m, 's', sent.text.c_str()) < 0)
            return false;
        break;
    }
    case 'u': {
        sent.u = static_cast<std::uint32_t>(in.Number(4));
        if (sd_bus_message_append_basic(m, 'u', &sent.u) < 0)
            return false;
        break;
    }
    case 'x': {
        const auto value = static_cast<std::int64_t>(in.Number(8));
        // "suxx": wParam, lParam; "xxay": wParam, dwData.
        sent.x[sent.signature.find('x') == std::string::npos ? 0 : 1] = value;
        if (sd_bus_message_append_basic(m, 'x', &value) < 0)
            return false;
        break;
    }
    case 'i': {
        sent.i = static_cast<std::int32_t>(in.Number(4));
        if (sd_bus_message_append_basic(m, 'i', &sent.i) < 0)
            return false;
        break;
    }
    case 'y': {
        sent.bytes = in.Text();
        if (sd_bus_message_append_array(m, 'y', sent.bytes.data(), sent.bytes.size()) < 0)
            return false;
        sent.signature += "ay";
        return true;
    }
    case 't': {
        const std::uint64_t value = in.Number(8);
        if (sd_bus_message_append_basic(m, 't', &value) < 0)
            return false;
        break;
    }
    default: {
        const int value = in.Byte() & 1;
        if (sd_bus_message_append_basic(m, 'b', &value) < 0)
            return false;
        type = 'b';
        break;
    }
    }
    sent.signature += type;
    return true;
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Input in(data, size);
    const std::string member = Pick(in, kMembers, std::size(kMembers));
    const std::string path = Pick(in, kPaths, std::size(kPaths));
    const std::string interface = Pick(in, kInterfaces, std::size(kInterfaces));
    std::string types;
    for (std::uint8_t t = in.Byte(); t != 0 && types.size() < 8; t = in.Byte())
        types += "suxiytbb"[t % 8];

    sd_bus_message* m = nullptr;
    if (sd_bus_message_new_method_call(Bus(), &m, nullptr, path.c_str(), interface.c_str(), member.c_str()) < 0)
        return 0; // not a name sd-bus sends
    Sent sent;
    bool built = true;
    for (char type : types)
        built = built && Append(m, type, in, sent);
    static std::uint64_t cookie = 0;
    if (!built || sd_bus_message_seal(m, ++cookie, 0) < 0 || sd_bus_message_rewind(m, 1) < 0) {
        sd_bus_message_unref(m);
        return 0;
    }

    InboundCall call;
    const bool read = platform::bus::ReadCall(m, &call);
    sd_bus_message_unref(m);
    if (call.path != path || call.interface != interface || call.member != member || call.signature != sent.signature)
        std::abort();
    if (!read)
        std::abort(); // every message here is well formed
    if (sent.signature == "suxx"
        && (call.name != sent.text || call.message != sent.u || call.wParam != sent.x[0] || call.lParam != sent.x[1]))
        std::abort();
    if (sent.signature == "xxay" && (call.wParam != sent.x[0] || call.dwData != sent.x[1] || call.data != sent.bytes))
        std::abort();
    if (sent.signature == "i" && call.show != sent.i)
        std::abort();
    const auto decision = platform::bus::Decide(call);
    if (decision.action == platform::bus::Action::Refuse && !decision.error)
        std::abort();
    return 0;
}
