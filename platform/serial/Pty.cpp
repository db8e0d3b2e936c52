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
#include <string_view>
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

// The folder beside `link` a run of ours keeps its token in:
// "<folder>/.<name>.<token>".
std::string RunFolderPrefix(const std::string& link)
{
    const auto slash = link.rfind('/');
    return slash == std::string::npos ? "." + link + "."
                                      : link.substr(0, slash + 1) + "." + link.substr(slash + 1) + ".";
}

// The token a link of ours names, from its target "/proc/<pid>/fd/<n>/<token>";
// empty for any other target.
std::string TokenOf(const std::string& target)
{
    std::string_view rest = target;
    const auto number = [&rest] {
        const auto end = rest.find_first_not_of("0123456789");
        if (end == 0 || end == std::string_view::npos)
            return false;
        rest.remove_prefix(end);
        return true;
    };
    const auto skip = [&rest](std::string_view text) {
        if (!rest.starts_with(text))
            return false;
        rest.remove_prefix(text.size());
        return true;
    };
    if (!skip("/proc/") || !number() || !skip("/fd/") || !number() || !skip("/") || rest.empty()
        || rest.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")
            != std::string_view::npos)
        return {};
    return std::string(rest);
}

std::string ReadLink(const std::string& link)
{
    char target[PATH_MAX] = {};
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Makes `link` lead to `target`, replacing a symbolic link only.
bool PlaceLink(const std::string& target, const std::string& link)
{
    if (symlink(target.c_str(), link.c_str()) == 0)
        return true;
    struct stat info { };
    if (errno != EEXIST || lstat(link.c_str(), &info) != 0)
        return false;
    if (!S_ISLNK(info.st_mode)) {
        errno = EEXIST;
        return false;
    }
    return (unlink(link.c_str()) == 0 || errno == ENOENT) && symlink(target.c_str(), link.c_str()) == 0;
}

// Removes a run folder and the token in it.
void RemoveRunFolder(const std::string& folder, const std::string& token)
{
    unlink((folder + "/" + token).c_str());
    rmdir(folder.c_str());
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
    // The link goes before the descriptors it leads through: those numbers
    // may be the next files this process opens.
    if (!m_link.empty()) {
        if (ReadLink(m_link) == m_linkTarget)
            unlink(m_link.c_str());
        RemoveRunFolder(m_runFolder, m_token);
        close(m_runFolderFd);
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

// A link to our descriptor of the slave (/proc/<pid>/fd/<n>) alone would
// lead, once we are gone, to whatever a later process of our id holds at that
// number: another simulator's terminal. So it leads through a folder of this
// run's own, held open, to a name in it that no other run has:
//   link -> /proc/<pid>/fd/<folder>/<token> -> /proc/<pid>/fd/<slave>
// Once we are gone, even killed, /proc/<pid> is gone or another process's,
// whose descriptor <folder> holds no <token>: opening the link fails (ENOENT,
// ENOTDIR) as for a missing port. A killed run's folder stays behind; the
// next link made at that path removes it.
bool PtyPair::CreateSymlink(const std::string& link)
{
    if (m_slavePath.empty() || link.empty() || !m_link.empty()) {
        errno = EINVAL;
        return false;
    }
    // Only a link (an earlier run's) is ours to replace; a file there may be
    // the user's.
    struct stat info { };
    const bool there = lstat(link.c_str(), &info) == 0;
    if (there && !S_ISLNK(info.st_mode)) {
        errno = EEXIST;
        return false;
    }
    const std::string replaced = there ? ReadLink(link) : std::string();
    const std::string prefix = RunFolderPrefix(link);
    std::string folder = prefix + "XXXXXX";
    if (!mkdtemp(folder.data()))
        return false;
    const std::string token = folder.substr(prefix.size());
    const std::string proc = "/proc/" + std::to_string(getpid()) + "/fd/";
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string target = proc + std::to_string(folderFd) + "/" + token;
    if (folderFd < 0 || symlinkat((proc + std::to_string(m_slave)).c_str(), folderFd, token.c_str()) != 0
        || !PlaceLink(target, link)) {
        const int error = errno;
        RemoveRunFolder(folder, token);
        if (folderFd >= 0)
            close(folderFd);
        errno = error;
        return false;
    }
    m_link = link;
    m_linkTarget = target;
    m_runFolder = folder;
    m_token = token;
    m_runFolderFd = folderFd;
    // The folder of the run whose link this replaced, once that run is gone.
    const std::string old = TokenOf(replaced);
    struct stat live { };
    if (!old.empty() && old != token && stat(replaced.c_str(), &live) != 0)
        RemoveRunFolder(prefix + old, old);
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
