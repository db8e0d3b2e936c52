// velka-msg: the unit's other programs, played from a shell over the message bus.
//
//   velka-msg watch                         one line per broadcast: "<pid> <name> <wParam> <lParam>"
//   velka-msg post WM_VELKA_POPUP 1 -1      broadcast a registered message
//   velka-msg send RuDu WM_CLOSE 0 0        send to the window titled RuDu, print the result
//   velka-msg post-to RuDu 0x3439 0 0       post to it (MSG: a registered name, a number, WM_CLOSE;
//                                           never a pointer message such as 0x4A: use copydata)
//   velka-msg copydata RuDu 1325 [TEXT]     WM_COPYDATA with dwData 1325 and TEXT's bytes
//   velka-msg window RuDu [--ignore-close] [--pid-file F] [--hang-on MSG] [--echo MSG REPLY]
//                                           a window that logs what it gets, ends on WM_CLOSE;
//                                           --hang-on stalls on MSG, --echo broadcasts REPLY for MSG,
//                                           [--call-back TITLE] answers a sent WM_USER+n with 1000 plus
//                                           what TITLE answers to WM_USER+n+1
//   velka-msg list                          "<window> <pid>" for every top-level window
//
// Window log lines: "message <0xID> <name|-> <wParam> <lParam>", "copydata <dwData> <size> <hex>",
// "show <n>", "bringtotop", "close". A sent message answers wParam + lParam.
#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/bus/Bus.h"
#include "platform/bus/BusProtocol.h"
#include "platform/bus/WindowSeam.h"
#include "platform/window/Window.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT kCheckTimer = 1;
constexpr UINT kCheckMilliseconds = 100;
constexpr DWORD kHangMilliseconds = 60000;
constexpr LRESULT kCallBackAnswer = 1000;

std::atomic<bool> g_stop { false };
bool g_ignore_close = false;
UINT g_hang_on = 0;
UINT g_echo_on = 0;
UINT g_echo_with = 0;
const char* g_call_back = nullptr;

void OnSignal(int) { g_stop = true; }

constexpr char kPurpose[]
    = "velka-msg: the unit's other programs played from a shell: broadcasts, sends and a stand-in "
      "window on the message bus\n";
constexpr char kUsage[] = "usage: velka-msg watch | post NAME W L | send TITLE MSG W L | post-to TITLE MSG W L\n"
                          "       | copydata TITLE DWDATA [TEXT] | window TITLE [--ignore-close] [--pid-file F]\n"
                          "       [--hang-on MSG] [--echo MSG REPLY] [--call-back TITLE] | list\n"
                          "example: velka-msg post WM_VELKA_POPUP 1 -1\n";

int Usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// One line naming what was wrong: the scripts keep the last as the reason.
int UsageError(const std::string& what)
{
    std::fprintf(stderr, "velka-msg: %s (velka-msg --help gives the usage)\n", what.c_str());
    return 2;
}

std::u16string Wide(const char* text) { return platform::Utf8ToUtf16(text); }

// A registered name, a number (decimal or 0x...), or WM_CLOSE.
UINT MessageId(const char* text)
{
    if (std::strcmp(text, "WM_CLOSE") == 0)
        return WM_CLOSE;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 0);
    if (end != text && *end == 0)
        return static_cast<UINT>(value);
    return RegisterWindowMessageW(Wide(text).c_str());
}

std::string MessageName(UINT message)
{
    auto name = platform::bus::RegisteredMessageName(message);
    if (!name.empty())
        return platform::Utf16ToUtf8(name);
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%04X", message);
    return hex;
}

void Line(const std::string& text)
{
    std::fputs((text + "\n").c_str(), stdout);
    std::fflush(stdout);
}

int Watch()
{
    platform::bus::SetBroadcastObserver(
        [](DWORD pid, std::u16string_view name, UINT message, std::int64_t wParam, std::int64_t lParam) {
            std::string shown = name.empty() ? MessageName(message) : platform::Utf16ToUtf8(name);
            Line(std::to_string(pid) + " " + shown + " " + std::to_string(wParam) + " " + std::to_string(lParam));
        });
    if (!platform::bus::Refresh()) {
        std::fputs("velka-msg: no message bus\n", stderr);
        return 1;
    }
    std::fputs("watching\n", stderr);
    while (!g_stop)
        Sleep(kCheckMilliseconds);
    return 0;
}

int Post(const char* name, const char* w, const char* l)
{
    if (!platform::bus::Refresh()) {
        std::fputs("velka-msg: no message bus\n", stderr);
        return 1;
    }
    UINT id = MessageId(name);
    return PostMessageW(HWND_BROADCAST, id, std::strtoull(w, nullptr, 0), std::strtoll(l, nullptr, 0)) ? 0 : 1;
}

HWND Find(const char* title)
{
    HWND hwnd = FindWindowW(nullptr, Wide(title).c_str());
    if (!hwnd)
        std::fprintf(stderr, "velka-msg: no window titled %s\n", title);
    return hwnd;
}

int SendTo(bool send, const char* title, const char* msg, const char* w, const char* l)
{
    HWND hwnd = Find(title);
    if (!hwnd)
        return 1;
    UINT id = MessageId(msg);
    if (platform::bus::CarriesPointer(id)) {
        // Its lParam would be read as an address in this process.
        std::fprintf(stderr,
            "velka-msg: 0x%04X carries a pointer; for WM_COPYDATA use: velka-msg copydata %s DWDATA [TEXT]\n", id,
            title);
        return 2;
    }
    WPARAM wParam = std::strtoull(w, nullptr, 0);
    LPARAM lParam = std::strtoll(l, nullptr, 0);
    if (!send)
        return PostMessageW(hwnd, id, wParam, lParam) ? 0 : 1;
    Line(std::to_string(SendMessageW(hwnd, id, wParam, lParam)));
    return 0;
}

int CopyData(const char* title, const char* dwData, const char* text)
{
    HWND hwnd = Find(title);
    if (!hwnd)
        return 1;
    std::string bytes = text ? text : "";
    COPYDATASTRUCT cds;
    cds.dwData = std::strtoull(dwData, nullptr, 0);
    cds.cbData = static_cast<DWORD>(bytes.size());
    cds.lpData = bytes.empty() ? nullptr : bytes.data();
    Line(std::to_string(SendMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds))));
    return 0;
}

std::string Hex(const void* data, DWORD size)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (DWORD i = 0; i < size; ++i) {
        auto b = static_cast<const unsigned char*>(data)[i];
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out.empty() ? "-" : out;
}

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (g_stop)
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_CLOSE:
        Line("close");
        if (!g_ignore_close)
            DestroyWindow(hwnd);
        return 0;
    case WM_COPYDATA: {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        Line("copydata " + std::to_string(cds->dwData) + " " + std::to_string(cds->cbData) + " "
            + Hex(cds->lpData, cds->cbData));
        return TRUE;
    }
    default:
        break;
    }
    if (message < WM_USER)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    if (g_echo_on && message == g_echo_on) {
        PostMessageW(HWND_BROADCAST, g_echo_with, wParam, lParam); // answered quietly, for timing
        return 0;
    }
    char id[16];
    std::snprintf(id, sizeof id, "0x%04X", message);
    auto name = platform::bus::RegisteredMessageName(message);
    Line(std::string("message ") + id + " " + (name.empty() ? "-" : platform::Utf16ToUtf8(name)) + " "
        + std::to_string(static_cast<std::int64_t>(wParam)) + " " + std::to_string(static_cast<std::int64_t>(lParam)));
    if (g_hang_on && message == g_hang_on)
        Sleep(kHangMilliseconds);
    if (g_call_back && InSendMessage() && message < kFirstRegisteredMessage) {
        // Asks the sender's window before answering, as a peer may.
        LRESULT asked = SendMessageW(FindWindowW(nullptr, Wide(g_call_back).c_str()), message + 1, wParam, lParam);
        Line("callback " + std::to_string(asked));
        return asked + kCallBackAnswer;
    }
    return static_cast<LRESULT>(wParam) + lParam;
}

int Window(const char* title, int argc, char** argv)
{
    const char* pidFile = nullptr;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        const int values = option == "--echo"                                            ? 2
            : option == "--pid-file" || option == "--hang-on" || option == "--call-back" ? 1
                                                                                         : 0;
        if (option != "--ignore-close" && values == 0)
            return UsageError(option.starts_with('-') ? "unknown option " + option : "window takes one title");
        if (i + values >= argc)
            return UsageError(option + " needs " + (values == 2 ? "two values" : "a value"));
        if (option == "--ignore-close")
            g_ignore_close = true;
        else if (option == "--pid-file")
            pidFile = argv[++i];
        else if (option == "--hang-on")
            g_hang_on = MessageId(argv[++i]);
        else if (option == "--call-back")
            g_call_back = argv[++i];
        else {
            g_echo_on = MessageId(argv[++i]);
            g_echo_with = MessageId(argv[++i]);
        }
    }
    WNDCLASSW wc;
    wc.lpfnWndProc = WindowProc;
    wc.lpszClassName = u"VelkaMsgWindow";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(
        0, u"VelkaMsgWindow", Wide(title).c_str(), WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) {
        std::fputs("velka-msg: no window\n", stderr);
        return 1;
    }
    SetTimer(hwnd, kCheckTimer, kCheckMilliseconds, nullptr);
    // It stands for any peer and only logs numbers, so it takes the WM_USER
    // and WM_APP ranges from outside too.
    platform::bus::AllowFromPeers(WM_USER, 0xBFFF);
    platform::bus::SetInboundObserver([](std::string_view line) { Line(std::string(line)); });
    if (pidFile) {
        if (FILE* f = std::fopen(pidFile, "w")) {
            std::fprintf(f, "%u\r\n", GetCurrentProcessId());
            std::fclose(f);
        }
    }
    bool connected = platform::bus::Refresh();
    std::fprintf(stderr, "ready %u%s\n", GetCurrentProcessId(), connected ? "" : " (no bus)");
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}

BOOL ListOne(HWND hwnd, LPARAM)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char line[64];
    std::snprintf(line, sizeof line, "%p %u", static_cast<void*>(hwnd), pid);
    Line(line);
    return TRUE;
}

}

int main(int argc, char** argv)
{
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (argc < 2)
        return Usage();
    std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        if (argc != 2)
            return UsageError(command + " takes no arguments");
        std::fputs(kPurpose, stdout);
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (command == "watch" && argc == 2)
        return Watch();
    if (command == "post" && argc == 5)
        return Post(argv[2], argv[3], argv[4]);
    if ((command == "send" || command == "post-to") && argc == 6)
        return SendTo(command == "send", argv[2], argv[3], argv[4], argv[5]);
    if (command == "copydata" && (argc == 4 || argc == 5))
        return CopyData(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
    if (command == "window" && argc >= 3)
        return Window(argv[2], argc - 3, argv + 3);
    if (command == "list" && argc == 2) {
        EnumWindows(ListOne, 0);
        return 0;
    }
    if (command.starts_with('-'))
        return UsageError("unknown option " + command);
    for (const char* known : { "watch", "post", "send", "post-to", "copydata", "window", "list" }) {
        if (command == known)
            return UsageError("wrong arguments for " + command);
    }
    return UsageError("unknown command " + command);
}
