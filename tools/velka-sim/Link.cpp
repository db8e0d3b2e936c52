#include "tools/velka-sim/Link.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/serial/Comm.h"

namespace velka::sim {

namespace {

// A host that stops reading must not stall the simulator for long.
constexpr DWORD kWriteTimeoutMs = 2000;

}

long PtyLink::Read(BYTE* buffer, std::size_t length, DWORD timeoutMs) { return m_pty.Read(buffer, length, timeoutMs); }

bool PtyLink::Write(const std::vector<BYTE>& bytes, unsigned baud)
{
    return m_pty.Write(bytes.data(), bytes.size(), baud, kWriteTimeoutMs);
}

DeviceLink::DeviceLink(std::string path, unsigned baud)
    : m_path(std::move(path))
    , m_baud(baud)
{
}

DeviceLink::~DeviceLink() { Drop(Port()); }

bool DeviceLink::Open()
{
    std::lock_guard lock(m_mutex);
    if (m_port != nullptr)
        return true;
    const std::u16string name = platform::Utf8ToUtf16(m_path);
    HANDLE port = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (port == INVALID_HANDLE_VALUE)
        return false;
    DCB dcb;
    if (m_baud != 0 && GetCommState(port, &dcb)) {
        dcb.BaudRate = m_baud;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        if (!SetCommState(port, &dcb)) {
            const DWORD error = GetLastError();
            CloseHandle(port);
            SetLastError(error);
            return false;
        }
    }
    m_port = port;
    m_readTimeout = 0;
    return true;
}

HANDLE DeviceLink::Port()
{
    std::lock_guard lock(m_mutex);
    return m_port;
}

void DeviceLink::Drop(HANDLE port)
{
    std::lock_guard lock(m_mutex);
    if (port == nullptr || port != m_port)
        return; // already dropped by the other thread
    CloseHandle(m_port);
    m_port = nullptr;
}

long DeviceLink::Read(BYTE* buffer, std::size_t length, DWORD timeoutMs)
{
    HANDLE port = Port();
    if (port == nullptr) {
        if (!Open()) {
            Sleep(timeoutMs);
            return -1;
        }
        port = Port();
        m_readTimeout = 0;
    }
    if (timeoutMs != m_readTimeout) {
        // Return as soon as a byte is there, or empty after the time-out.
        COMMTIMEOUTS timeouts { MAXDWORD, MAXDWORD, timeoutMs, 0, 0 };
        SetCommTimeouts(port, &timeouts);
        m_readTimeout = timeoutMs;
    }
    DWORD read = 0;
    if (!ReadFile(port, buffer, static_cast<DWORD>(length), &read, nullptr)) {
        Drop(port); // unplugged: open it again on the next read
        return -1;
    }
    return static_cast<long>(read);
}

bool DeviceLink::Write(const std::vector<BYTE>& bytes, unsigned)
{
    HANDLE port = Port();
    if (port == nullptr)
        return false; // the reader reopens it
    DWORD written = 0;
    // The device's own line speed paces the bytes.
    return WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
}

}
