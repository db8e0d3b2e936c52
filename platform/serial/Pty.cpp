#include "platform/serial/Pty.h"
#include "platform/serial/Line.h"

#include "platform/KernelObject.h"
#include "platform/Sync.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using line::Clock;
using line::kBitsPerByte;
using line::PollTimeout;

constexpr std::size_t kDrainChunk = 4096;
// The slave descriptor a link leads through sits this high: a process that
// later gets the gone owner's id hardly holds a terminal at that number.
constexpr int kLinkedDescriptorFloor = 512;

// `fd` moved to a free number at or above the floor; itself when there is
// none below the descriptor limit.
int MovedHigh(int fd)
{
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, kLinkedDescriptorFloor);
    if (moved < 0)
        return fd;
    close(fd);
    return moved;
}

}

// The master descriptor as a waitable object. The descriptor is closed only
// when the last holder (the pair, a reader, a writer or a waiter) lets go, so
// no thread ever polls a closed or reused number.
class PtyMaster final : public KernelObject {
public:
    explicit PtyMaster(int fd)
        : m_fd(fd)
    {
    }
    ~PtyMaster() override { close(m_fd); }
    int fd() const { return m_fd; }
    int WaitFd() const override { return m_fd; }
    bool OnPoll(short revents) override { return (revents & POLLIN) != 0; }

private:
    int m_fd;
};

PtyPair::PtyPair()
{
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    bool ok = master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0 && ptsname_r(master, name, sizeof name) == 0;
    if (ok)
        m_slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave >= 0)
        m_slave = MovedHigh(m_slave);
    termios tio {};
    ok = ok && m_slave >= 0 && tcgetattr(m_slave, &tio) == 0;
    if (ok) {
        // Raw before anyone writes: no echo, no CR/LF mapping, no signals.
        cfmakeraw(&tio);
        tio.c_cflag |= CLOCAL | CREAD;
        ok = tcsetattr(m_slave, TCSANOW, &tio) == 0;
    }
    int flags = ok ? fcntl(master, F_GETFL) : -1;
    ok = ok && flags >= 0 && fcntl(master, F_SETFL, flags | O_NONBLOCK) == 0;
    if (!ok)
        m_openError = ErrorFromErrno(errno);
    if (ok) {
        m_master = std::make_shared<PtyMaster>(master);
        m_readable = InsertHandle(m_master);
        if (!m_readable) {
            ok = false;
            m_openError = ERROR_NOT_ENOUGH_MEMORY; // the handle table is full
        }
    }
    if (!ok) {
        if (m_master)
            m_master.reset(); // closes the descriptor
        else if (master >= 0)
            close(master);
        if (m_slave >= 0)
            close(m_slave);
        m_slave = -1;
        return;
    }
    m_slavePath = name;
}

PtyPair::~PtyPair()
{
    Hangup();
    // The link goes before the descriptor it leads through: that number may
    // be the next file this process opens.
    if (!m_link.empty()) {
        char target[256] = {};
        ssize_t n = readlink(m_link.c_str(), target, sizeof target - 1);
        if (n > 0 && m_linkTarget == std::string(target, static_cast<std::size_t>(n)))
            unlink(m_link.c_str());
    }
    if (m_slave >= 0)
        close(m_slave);
}

std::shared_ptr<PtyMaster> PtyPair::master() const
{
    std::shared_lock lock(m_mutex);
    return m_master;
}

bool PtyPair::IsOpen() const { return master() != nullptr; }

HANDLE PtyPair::ReadableHandle() const
{
    std::shared_lock lock(m_mutex);
    return m_readable;
}

bool PtyPair::CreateSymlink(const std::string& link)
{
    if (m_slavePath.empty() || link.empty()) {
        errno = EINVAL;
        return false;
    }
    // Through our own descriptor, not the device's name: that name goes to
    // the next terminal opened once we are gone, even killed.
    const std::string target = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(m_slave);
    if (symlink(target.c_str(), link.c_str()) != 0) {
        struct stat info { };
        if (errno != EEXIST || lstat(link.c_str(), &info) != 0)
            return false;
        // Only a link (an earlier run's) is ours to replace; a file there
        // may be the user's.
        if (!S_ISLNK(info.st_mode)) {
            errno = EEXIST;
            return false;
        }
        if ((unlink(link.c_str()) != 0 && errno != ENOENT) || symlink(target.c_str(), link.c_str()) != 0)
            return false;
    }
    m_link = link;
    m_linkTarget = target;
    return true;
}

bool PtyPair::Write(const void* data, std::size_t length, unsigned baud, DWORD timeoutMs)
{
    return Write(std::span<const BYTE>(static_cast<const BYTE*>(data), length), baud, timeoutMs);
}

bool PtyPair::Write(std::span<const BYTE> bytes, unsigned baud, DWORD timeoutMs)
{
    auto m = master();
    if (!m)
        return false;
    const auto start = Clock::now();
    // Paced writes go out in slices of about a millisecond of line time.
    const std::size_t slice = baud ? std::max<std::size_t>(1, baud / kBitsPerByte / 1000) : bytes.size();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        std::size_t end = std::min(bytes.size(), sent + slice);
        while (sent < end) {
            pollfd pfd { m->fd(), POLLOUT, 0 };
            int ready = poll(&pfd, 1, static_cast<int>(std::min<DWORD>(timeoutMs, INT_MAX)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)))
                return false;
            ssize_t n = write(m->fd(), bytes.data() + sent, end - sent);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        if (baud)
            std::this_thread::sleep_until(start + std::chrono::microseconds(sent * kBitsPerByte * 1000000ull / baud));
    }
    return true;
}

long PtyPair::Read(void* buffer, std::size_t length, DWORD timeoutMs)
{
    auto m = master();
    if (!m)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        ssize_t n = read(m->fd(), buffer, length);
        if (n > 0)
            return static_cast<long>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || errno != EAGAIN)
            return -1;
        pollfd pfd { m->fd(), POLLIN, 0 };
        int ready = poll(&pfd, 1, PollTimeout(deadline));
        if (ready < 0 && errno != EINTR)
            return -1;
        if (ready == 0)
            return 0;
    }
}

std::vector<BYTE> PtyPair::ReadExactly(std::size_t count, DWORD timeoutMs)
{
    std::vector<BYTE> bytes(count);
    std::size_t got = 0;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got < count) {
        long n = Read(bytes.data() + got, count - got, static_cast<DWORD>(PollTimeout(deadline)));
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

std::vector<BYTE> PtyPair::Drain()
{
    std::vector<BYTE> bytes;
    BYTE chunk[kDrainChunk];
    long n;
    while ((n = Read(chunk, sizeof chunk, 0)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    return bytes;
}

bool PtyPair::WaitReadable(DWORD timeoutMs) const
{
    auto m = master();
    if (!m)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        pollfd pfd { m->fd(), POLLIN, 0 };
        int ready = poll(&pfd, 1, PollTimeout(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && (pfd.revents & POLLIN);
    }
}

bool PtyPair::GetLineSettings(LineSettings& settings) const
{
    termios tio {};
    if (m_slave < 0 || tcgetattr(m_slave, &tio) != 0)
        return false;
    settings.baud = line::SpeedBaud(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
    case CS5:
        settings.dataBits = 5;
        break;
    case CS6:
        settings.dataBits = 6;
        break;
    case CS7:
        settings.dataBits = 7;
        break;
    default:
        settings.dataBits = 8;
        break;
    }
    settings.parity = (tio.c_cflag & PARENB) != 0;
    settings.parityCheck = (tio.c_iflag & INPCK) != 0;
    settings.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    settings.raw = !(tio.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN)) && !(tio.c_oflag & OPOST)
        && !(tio.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK));
    settings.hardwareFlow = (tio.c_cflag & CRTSCTS) != 0;
    settings.softwareFlowOut = (tio.c_iflag & IXON) != 0;
    settings.softwareFlowIn = (tio.c_iflag & IXOFF) != 0;
    settings.local = (tio.c_cflag & CLOCAL) != 0;
    settings.receiverOn = (tio.c_cflag & CREAD) != 0;
    return true;
}

void PtyPair::Hangup()
{
    std::unique_lock lock(m_mutex);
    if (m_readable)
        CloseHandle(m_readable);
    m_readable = nullptr;
    m_master.reset();
}

}
