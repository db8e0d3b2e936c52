// The simulator's end of the serial line: a pseudo-terminal that it makes
// (the usual case) or an existing tty (--device, e.g. a USB adapter wired to
// a real unit).
#pragma once

#include "platform/Types.h"
#include "platform/serial/Pty.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velka::sim {

class ILink {
public:
    virtual ~ILink() = default;
    // The path the host opens.
    virtual std::string Path() const = 0;
    // Up to `length` bytes from the host within `timeoutMs`: the count, 0 on
    // time-out, -1 when the line is gone for now (the caller waits and retries).
    virtual long Read(BYTE* buffer, std::size_t length, DWORD timeoutMs) = 0;
    // Every byte, paced as `baud` (0: as fast as it goes). False when the
    // host did not take them.
    virtual bool Write(const std::vector<BYTE>& bytes, unsigned baud) = 0;
};

class PtyLink final : public ILink {
public:
    PtyLink() = default;
    bool IsOpen() const { return m_pty.IsOpen(); }
    DWORD OpenError() const { return m_pty.OpenError(); }
    bool CreateSymlink(const std::string& link) { return m_pty.CreateSymlink(link); }
    platform::PtyPair& Pty() { return m_pty; }

    std::string Path() const override { return m_pty.SlavePath(); }
    long Read(BYTE* buffer, std::size_t length, DWORD timeoutMs) override;
    bool Write(const std::vector<BYTE>& bytes, unsigned baud) override;

private:
    platform::PtyPair m_pty;
};

// A tty opened through the port layer; reopened after the device goes away.
// The reader and the writer are different threads: the handle is taken under
// the lock and used outside it (a handle closed meanwhile fails cleanly).
class DeviceLink final : public ILink {
public:
    DeviceLink(std::string path, unsigned baud);
    ~DeviceLink() override;
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Opens the device now; false (with GetLastError) when it can't.
    bool Open();

    std::string Path() const override { return m_path; }
    long Read(BYTE* buffer, std::size_t length, DWORD timeoutMs) override;
    bool Write(const std::vector<BYTE>& bytes, unsigned baud) override;

private:
    HANDLE Port();
    void Drop(HANDLE port);

    std::string m_path;
    unsigned m_baud;
    std::mutex m_mutex;
    HANDLE m_port { nullptr };
    DWORD m_readTimeout { 0 }; // reader thread only
};

}
