// The simulator's end of the serial line: a pseudo-terminal that it makes
// (the usual case) or an existing tty (--device, e.g. a USB adapter wired to
// a real unit).
#pragma once

#include "platform/Types.h"
#include "platform/serial/Pty.h"

#include <condition_variable>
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
    // The port goes away, as when the module is unplugged: the host's line
    // hangs up and its device disappears. False when this link can't.
    virtual bool Vanish() { return false; }
    // The port is back (at a new device; a link made by --link points there).
    virtual bool Return() { return false; }
};

// The pseudo-terminal is replaced when the port vanishes and returns; the
// reader and writers hold the pair they use, so it goes when the last of them
// lets go.
class PtyLink final : public ILink {
public:
    PtyLink();
    bool IsOpen() const;
    DWORD OpenError() const;
    bool CreateSymlink(const std::string& link);
    // The current pair; while the port is away, a pair that is hung up.
    platform::PtyPair& Pty();

    std::string Path() const override;
    long Read(BYTE* buffer, std::size_t length, DWORD timeoutMs) override;
    bool Write(const std::vector<BYTE>& bytes, unsigned baud) override;
    bool Vanish() override;
    bool Return() override;

private:
    std::shared_ptr<platform::PtyPair> Current() const;
    // Drops a user's hold on a pair; a Return waiting for the gone pair to
    // go looks again.
    void LetGo(std::shared_ptr<platform::PtyPair>& pty) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_letGo;
    std::shared_ptr<platform::PtyPair> m_pty; // null while the port is away
    std::weak_ptr<platform::PtyPair> m_gone; // the pair that went, until its last user lets go
    DWORD m_openError { 0 };
    std::string m_link;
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
