// A pseudo-terminal pair that plays the module's end of the serial line, for
// tests and the module simulator.
//
//   host program                      this object
//   CSerial "COM<n>:" ---> slave  <====>  master  ---> Read / Write
//                          /dev/pts/N    (+ our own slave descriptor)
//
// Point the host at the slave with VELKA_COM<n>=SlavePath() (or a symlink made
// by CreateSymlink, which leads there only while this process lives). The
// slave is set raw at once: a fresh pty echoes and turns CR into LF until
// someone programs it, and the first frame of a test must not be mangled.
// This object keeps its own slave descriptor open for its whole life, so the
// master never reads EIO while a host closes and reopens the port; only
// Hangup() makes the host see the line drop.
//
// Read, Write and the waits may run on different threads at once.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <span>
#include <string>
#include <vector>

namespace platform {

class PtyMaster;

class PtyPair {
public:
    // Opens the pair; check IsOpen() (and OpenError() for the reason).
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool IsOpen() const;
    // The error code of a failed open (2, 5 or 0x20000000 | errno), else 0.
    DWORD OpenError() const { return m_openError; }
    // The slave's path, such as "/dev/pts/7"; empty when the open failed.
    const std::string& SlavePath() const { return m_slavePath; }

    // Makes `link` a symbolic link that leads to the slave through this
    // process's own descriptors, by way of a folder of this run's own beside
    // it (".<name>.<token>"): once the process is gone, even killed, the
    // link leads nowhere (a missing port), never to a terminal of another
    // process, even one that got the same id and descriptor numbers. Only a
    // symbolic link already there is replaced (and the folder of a gone run
    // it named removed); anything else is kept and the call fails with errno
    // EEXIST. One link a pair. Removed again by the destructor if it still
    // leads here.
    bool CreateSymlink(const std::string& link);

    // Writes every byte towards the host. With `baud` non-zero the bytes are
    // paced as a UART would send them (10 bits a byte). False on a hang-up,
    // an error, or when the host has not read for `timeoutMs`.
    bool Write(std::span<const BYTE> bytes, unsigned baud = 0, DWORD timeoutMs = 5000);
    bool Write(const void* data, std::size_t length, unsigned baud = 0, DWORD timeoutMs = 5000);

    // Waits up to `timeoutMs` for the host's bytes, then takes what is there
    // (at most `length`). Bytes read; 0 on time-out; -1 after Hangup or an error.
    long Read(void* buffer, std::size_t length, DWORD timeoutMs);
    // Reads until `count` bytes came or `timeoutMs` passed; may return fewer.
    std::vector<BYTE> ReadExactly(std::size_t count, DWORD timeoutMs);
    // Everything the host sent that is waiting now.
    std::vector<BYTE> Drain();

    // Signalled while the host's bytes wait to be read, for one
    // WaitForMultipleObjects with other handles. Owned by this object.
    HANDLE ReadableHandle() const;
    bool WaitReadable(DWORD timeoutMs) const;

    // What the host programmed on the line.
    struct LineSettings {
        unsigned baud { 0 }; // 0 when the speed is not a standard rate
        int dataBits { 0 };
        bool parity { false };
        bool parityCheck { false }; // INPCK
        bool twoStopBits { false };
        bool raw { false }; // no echo, no canonical mode, no CR/LF or output mapping, no signals
        bool hardwareFlow { false }; // CRTSCTS
        bool softwareFlowOut { false }; // IXON
        bool softwareFlowIn { false }; // IXOFF
        bool local { false }; // CLOCAL
        bool receiverOn { false }; // CREAD
    };
    bool GetLineSettings(LineSettings& settings) const;

    // Closes the master: the host's port sees the line hang up, as when the
    // module is unplugged. The pair can't be used again afterwards. A thread
    // still waiting on ReadableHandle() delays the drop until its wait ends.
    void Hangup();

private:
    std::shared_ptr<PtyMaster> master() const;

    mutable std::shared_mutex m_mutex;
    std::shared_ptr<PtyMaster> m_master;
    HANDLE m_readable { nullptr };
    int m_slave { -1 };
    DWORD m_openError { 0 };
    std::string m_slavePath;
    std::string m_link;
    std::string m_linkTarget;
    std::string m_runFolder; // beside the link: ".<name>.<token>"
    std::string m_token;
    int m_runFolderFd { -1 };
};

}
