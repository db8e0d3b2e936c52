/*
 * Opens, kills and dates processes, and reports this program's own path, the process id limit and
 * file times. OpenProcess keeps a pidfd together with the process id behind a handle;
 * TerminateProcess and ProcessStartTime find that object again through the handle. The start time
 * goes from /proc/<pid>/stat through the field parsers to boot ticks and then to wall time. The
 * pidfd stays bound to one process, while the number can be reused once that process is gone.
 */
#include "platform/process/Process.h"

#include "platform/File.h"
#include "platform/KernelObject.h"
#include "platform/Sync.h"
#include "platform/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

// Field 22 of /proc/<pid>/stat; the fields after the command start at 3.
constexpr int kStartTimeField = 22;
constexpr int kFirstFieldAfterName = 3;

// Goes through syscall, so no libc wrapper is needed; a failure is -1 with errno set.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int PidfdSendSignal(int pidfd, int signal)
{
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

class ProcessObject final : public KernelObject {
public:
    ProcessObject(int pidfd, pid_t pid)
        : m_pidfd(pidfd)
        , m_pid(pid)
    {
    }
    ~ProcessObject() override { close(m_pidfd); }
    ProcessObject(const ProcessObject&) = delete;
    ProcessObject& operator=(const ProcessObject&) = delete;

    int WaitFd() const override { return m_pidfd; }
    // A pidfd polls readable once the process has ended, and stays so.
    bool OnPoll(short revents) override { return (revents & POLLIN) != 0; }

    int pidfd() const { return m_pidfd; }
    pid_t pid() const { return m_pid; }
    bool ended() const
    {
        // A timeout of 0 makes this a test, not a wait.
        pollfd pfd { m_pidfd, POLLIN, 0 };
        return poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN);
    }

private:
    int m_pidfd { -1 };
    pid_t m_pid { 0 };
};

WallTime FromTimespec(const timespec& t)
{
    return WallTime(std::chrono::duration_cast<WallTime::duration>(
        std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec)));
}

// Boot-relative tick counts to wall time: the offset between the two clocks
// now, rather than /proc/stat's btime, which has whole seconds only.
WallTime FromBootTicks(unsigned long long ticks)
{
    timespec real {}, boot {};
    clock_gettime(CLOCK_REALTIME, &real);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    // Both clocks are read back to back, so their difference is the wall time of boot; a later
    // clock change moves the result of a later call.
    auto offset = FromTimespec(real).time_since_epoch() - FromTimespec(boot).time_since_epoch();
    long hz = sysconf(_SC_CLK_TCK);
    if (hz <= 0)
        hz = 100;
    // Multiplying first keeps the fraction: 12345 ticks at 100 per second give 123450000
    // microseconds, or 123.45 s.
    auto since_boot = std::chrono::microseconds(ticks * 1000000ULL / static_cast<unsigned long long>(hz));
    return WallTime(std::chrono::duration_cast<WallTime::duration>(offset + since_boot));
}

// The fields after the name's last ')', from field 3 on, blank-separated.
std::optional<std::string_view> StatField(std::string_view stat, int field)
{
    // The name may itself hold blanks and ')': in "7 (a) b) S 1" only the last ')' leaves " S 1".
    auto close_paren = stat.rfind(')');
    if (close_paren == std::string_view::npos)
        return std::nullopt;
    std::string_view rest = stat.substr(close_paren + 1);
    // Starts one below the first field, as the loop counts up before it compares.
    int at = kFirstFieldAfterName - 1;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        while (pos < rest.size() && rest[pos] == ' ')
            ++pos;
        std::size_t end = rest.find(' ', pos);
        if (end == std::string_view::npos)
            end = rest.size();
        // Only trailing blanks were left.
        if (end == pos)
            break;
        if (++at == field) {
            auto token = rest.substr(pos, end - pos);
            while (!token.empty() && (token.back() == '\n' || token.back() == '\r'))
                token.remove_suffix(1);
            return token;
        }
        pos = end;
    }
    return std::nullopt;
}

}

std::optional<unsigned long long> ParseStatNumber(std::string_view stat, int field)
{
    const auto token = StatField(stat, field);
    // The largest 64-bit value, 18446744073709551615, has 20 digits.
    if (!token || token->empty() || token->size() > 20)
        return std::nullopt;
    unsigned long long value = 0;
    for (char c : *token) {
        if (c < '0' || c > '9')
            return std::nullopt;
        unsigned long long next = value * 10 + static_cast<unsigned>(c - '0');
        // A wrapped result no longer divides back: for 18446744073709551616 the last step gives 0,
        // and 0 / 10 is not 1844674407370955161.
        if (next / 10 != value)
            return std::nullopt;
        value = next;
    }
    return value;
}

std::optional<unsigned long long> ParseStatStartTicks(std::string_view stat)
{
    return ParseStatNumber(stat, kStartTimeField);
}

std::optional<char> ParseStatState(std::string_view stat)
{
    const auto token = StatField(stat, kFirstFieldAfterName);
    if (!token || token->size() != 1)
        return std::nullopt;
    return token->front();
}

bool ReadSmallFile(const std::string& path, std::string* text)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[1024];
    text->clear();
    // Reads to the end instead of asking for the size, which /proc files report as 0.
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text->append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return !text->empty();
}

std::optional<WallTime> ProcessStartTime(HANDLE process)
{
    auto object = LookupHandleAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return std::nullopt;
    }
    std::string stat;
    if (!ReadSmallFile("/proc/" + std::to_string(object->pid()) + "/stat", &stat))
        return std::nullopt;
    auto ticks = ParseStatStartTicks(stat);
    // Still running after the read: the id was not reused meanwhile, so the
    // file we read was this process's.
    if (!ticks || object->ended())
        return std::nullopt;
    return FromBootTicks(*ticks);
}

void IgnoreGoneReaders()
{
    // Affects the whole process: writing to a pipe without a reader then fails with EPIPE instead
    // of killing the program.
    struct sigaction action { };
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

DWORD ProcessIdLimit()
{
    constexpr DWORD kKernelLimit = 4194304;
    std::string text;
    if (!ReadSmallFile("/proc/sys/kernel/pid_max", &text))
        return kKernelLimit;
    // Text without a number gives 0, which the range test turns into the kernel limit.
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    return value > 1 && value <= kKernelLimit ? static_cast<DWORD>(value) : kKernelLimit;
}

std::optional<WallTime> FileWriteTime(LPCWSTR path)
{
    if (!path)
        return std::nullopt;
    struct stat st { };
    if (stat(NativePath(path).c_str(), &st) != 0)
        return std::nullopt;
    return FromTimespec(st.st_mtim);
}

}

using platform::ProcessObject;

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    auto pid = static_cast<pid_t>(processId);
    // Ids from 0x80000000 up turn negative in the cast and are refused here with 0.
    if (pid <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int pidfd = platform::PidfdOpen(pid);
    if (pidfd < 0) {
        SetLastError(errno == ESRCH || errno == EINVAL ? ERROR_INVALID_PARAMETER : platform::ErrorFromErrno(errno));
        return nullptr;
    }
    fcntl(pidfd, F_SETFD, FD_CLOEXEC);
    return platform::InsertHandle(std::make_shared<ProcessObject>(pidfd, pid));
}

BOOL TerminateProcess(HANDLE process, UINT)
{
    auto object = platform::LookupHandleAs<ProcessObject>(process);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Signalling through the pidfd cannot hit a newer process with the same id. Success means
    // SIGKILL was sent; the process may take a moment to end, which the handle's pidfd shows.
    if (platform::PidfdSendSignal(object->pidfd(), SIGKILL) != 0) {
        // An ended process cannot be terminated, as on the unit.
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    if (module != nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    char path[PATH_MAX];
    // readlink adds no terminator, so the length n is what bounds the string below.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        SetLastError(platform::ErrorFromErrno(errno));
        return 0;
    }
    std::string linux_path(path, static_cast<std::size_t>(n));
    // The added '/' marks a Linux path and stays, because the loop starts at 1: /opt/velka/app
    // becomes /\opt\velka\app. With '\' in front it would lie under $VELKA_ROOT.
    std::u16string text = u"/" + platform::Utf8ToUtf16(linux_path);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == u'/')
            text[i] = u'\\';
    }
    // size counts the terminator: 10 characters need 11. The returned length leaves it out.
    if (!buffer || text.size() + 1 > size) {
        if (buffer && size > 0)
            buffer[0] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}
