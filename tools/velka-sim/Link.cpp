#include "tools/velka-sim/Link.h"

#include "platform/Sync.h"
#include "platform/Text.h"
#include "platform/serial/Comm.h"

#include <chrono>

namespace velka::sim {

namespace {

// A host that stops reading must not stall the simulator for long.
constexpr DWORD kWriteTimeoutMs = 2000;
// A reader lets go of a vanished pty within its read time-out.
constexpr auto kGoneWait = std::chrono::seconds(2);

}

PtyLink::PtyLink()
    : m_pty(std::make_shared<platform::PtyPair>())
    , m_openError(m_pty->OpenError())
{
}

std::shared_ptr<platform::PtyPair> PtyLink::Current() const
{
    std::lock_guard lock(m_mutex);
    return m_pty;
}

bool PtyLink::IsOpen() const
{
    const auto pty = Current();
    return pty && pty->IsOpen();
}

DWORD PtyLink::OpenError() const
{
    std::lock_guard lock(m_mutex);
    return m_openError;
}

bool PtyLink::CreateSymlink(const std::string& link)
{
    const auto pty = Current();
    if (!pty || !pty->CreateSymlink(link))
        return false;
    std::lock_guard lock(m_mutex);
    m_link = link;
    return true;
}

platform::PtyPair& PtyLink::Pty()
{
    std::lock_guard lock(m_mutex);
    if (m_pty)
        return *m_pty;
    static platform::PtyPair gone;
    gone.Hangup();
    return gone;
}

std::string PtyLink::Path() const
{
    const auto pty = Current();
    return pty ? pty->SlavePath() : std::string();
}

void PtyLink::LetGo(std::shared_ptr<platform::PtyPair>& pty) const
{
    if (!pty)
        return;
    pty.reset();
    // Through the lock, so a Return between its look and its wait can't miss it.
    {
        std::lock_guard lock(m_mutex);
    }
    m_letGo.notify_all();
}

long PtyLink::Read(BYTE* buffer, std::size_t length, DWORD timeoutMs)
{
    auto pty = Current();
    const long count = pty ? pty->Read(buffer, length, timeoutMs) : -1;
    LetGo(pty);
    return count;
}

bool PtyLink::Write(const std::vector<BYTE>& bytes, unsigned baud)
{
    auto pty = Current();
    const bool written = pty && pty->Write(bytes.data(), bytes.size(), baud, kWriteTimeoutMs);
    LetGo(pty);
    return written;
}

bool PtyLink::Vanish()
{
    std::shared_ptr<platform::PtyPair> pty;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pty)
            return false;
        pty = m_pty;
        m_pty.reset();
        m_gone = pty;
    }
    // The pair's own slave end and the --link symlink go with the pair, once
    // a reader still inside it has let go.
    pty->Hangup();
    LetGo(pty);
    return true;
}

bool PtyLink::Return()
{
    // The old pair must be gone first: its end removes the --link symlink when
    // that still names its device, and the new pair may get the same name.
    {
        std::unique_lock lock(m_mutex);
        m_letGo.wait_for(lock, kGoneWait, [&] { return m_gone.expired(); });
    }
    auto pty = std::make_shared<platform::PtyPair>();
    std::lock_guard lock(m_mutex);
    m_openError = pty->OpenError();
    if (!pty->IsOpen())
        return false;
    if (m_pty)
        return false;
    if (!m_link.empty() && !pty->CreateSymlink(m_link))
        return false;
    m_pty = std::move(pty);
    return true;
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
