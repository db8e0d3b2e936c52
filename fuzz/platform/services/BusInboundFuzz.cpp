// Inbound bus calls as the bus thread reads them: whatever passes the checks
// has a bounded UTF-8 name, bounded copy data and no pointer message, and it
// then runs through a real framework window, which it must neither crash nor
// take apart (its lParam is no timer procedure, nothing destroys or detaches it).
#include "platform/afx/CWnd.h"
#include "platform/bus/Bus.h"
#include "platform/bus/BusProtocol.h"
#include "platform/window/Window.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Takes a length-prefixed piece of the input.
std::string Take(const std::uint8_t*& data, std::size_t& size, std::size_t scale = 1)
{
    if (size == 0)
        return {};
    std::size_t n = std::min<std::size_t>(data[0] * scale, size - 1);
    std::string out(reinterpret_cast<const char*>(data + 1), n);
    data += n + 1;
    size -= n + 1;
    return out;
}

std::uint64_t Number(const std::uint8_t*& data, std::size_t& size)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8 && size > 0; ++i, ++data, --size)
        v = (v << 8) | *data;
    return v;
}

const char* const kPaths[] = { "/org/velka/Window", "/org/velka/Window/131072", "/org/velka/Process",
    "/org/velka/Window/0", "/org/velka/Window/4294967296", "/org/velka" };
const char* const kMembers[] = { "Post", "Send", "CopyData", "Show", "BringToTop", "Title", "Id", "Windows" };
const char* const kSignatures[] = { "suxx", "xxay", "i", "", "s" };

// A framework window as programs make them: WM_DESTROY, WM_NCDESTROY,
// WM_TIMER and WM_PAINT all mean something to it.
class Target : public CWnd {
public:
    Target()
    {
        platform::bus::AllowFromPeers(0x0400 + 12345); // as Tavrin does
        CreateEx(0, nullptr, u"VELKA", WS_POPUP, 0, 0, 64, 32, nullptr, 0);
    }
    void OnTimer(UINT_PTR) override { ++timers; }
    // A stop request is for peers to send; this window stays for the next input.
    void OnClose() override { ++closes; }
    int timers { 0 };
    int closes { 0 };
};

// Hands an accepted call to the window as the bus thread would.
void Deliver(Target& target, const platform::bus::InboundCall& call, platform::bus::Action action)
{
    using platform::bus::Action;
    const HWND hwnd = target.m_hWnd;
    UINT id = call.message;
    if (!call.name.empty()) {
        std::u16string wide(call.name.begin(), call.name.end());
        id = RegisterWindowMessageW(wide.c_str());
    }
    if (action == Action::Post) {
        PostMessageW(hwnd, id, static_cast<WPARAM>(call.wParam), static_cast<LPARAM>(call.lParam));
    } else if (action == Action::Send) {
        SendMessageW(hwnd, id, static_cast<WPARAM>(call.wParam), static_cast<LPARAM>(call.lParam));
    } else if (action == Action::CopyData) {
        std::string data = call.data;
        COPYDATASTRUCT cds;
        cds.dwData = static_cast<ULONG_PTR>(call.dwData);
        cds.cbData = static_cast<DWORD>(data.size());
        cds.lpData = data.empty() ? nullptr : data.data();
        SendMessageW(hwnd, WM_COPYDATA, static_cast<WPARAM>(call.wParam), reinterpret_cast<LPARAM>(&cds));
    } else {
        return;
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    if (target.m_hWnd != hwnd || !IsWindow(hwnd) || CWnd::FromHandlePermanent(hwnd) != &target)
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace platform::bus;
    if (size < 4)
        return 0;
    InboundCall call;
    std::uint8_t pick = data[0], member = data[1], signature = data[2], flags = data[3];
    data += 4;
    size -= 4;
    call.path = pick < 0xF0 ? kPaths[pick % std::size(kPaths)] : Take(data, size);
    call.interface = (flags & 1) ? "org.velka.Window" : (flags & 2) ? "org.velka.Process" : Take(data, size);
    call.member = member < 0xF0 ? kMembers[member % std::size(kMembers)] : Take(data, size);
    call.signature = kSignatures[signature % std::size(kSignatures)];
    call.name = Take(data, size, (flags & 4) ? 2 : 1);
    call.message = static_cast<std::uint32_t>(Number(data, size));
    call.wParam = static_cast<std::int64_t>(Number(data, size));
    call.lParam = static_cast<std::int64_t>(Number(data, size));
    call.dwData = call.lParam;
    call.data = Take(data, size, (flags & 8) ? 300 : 1);
    Decision d = Decide(call);
    bool named = d.action == Action::Post || d.action == Action::Send;
    if (named && (call.name.size() > kMaxMessageName || !IsUtf8(call.name)))
        std::abort();
    if (named && call.name.empty() && CarriesPointer(call.message))
        std::abort();
    if (d.action == Action::CopyData && call.data.size() > kMaxCopyData)
        std::abort();
    if (d.action == Action::Refuse && !d.error)
        std::abort();
    if (d.action != Action::Refuse && (call.name.empty() && (call.member == "Post" || call.member == "Send"))
        && !AcceptedFromPeers(call.message))
        std::abort();
    static Target* target = new Target; // lives for the whole run
    Deliver(*target, call, d.action);

    // Title names stay valid bus names whatever the title.
    std::u16string title(call.name.begin(), call.name.end());
    if (auto bus_name = TitleBusName(title)) {
        for (char c : bus_name->substr(std::string(kTitlePrefix).size())) {
            bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
            if (!ok || bus_name->size() > kMaxBusName)
                std::abort();
        }
    }
    DWORD pid = static_cast<DWORD>(call.wParam) & 0x3FFFFFFF;
    auto window = static_cast<std::uint32_t>(call.message);
    HWND h = ForeignHandle(pid, window);
    if (pid && window && (!IsForeignHandle(h) || ForeignPid(h) != pid || ForeignWindow(h) != window))
        std::abort();
    return 0;
}
