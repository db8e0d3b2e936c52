// A display in front of a private X server (XServer.h), for a display that
// fails or is far away: it relays each client to the server and cuts the
// connection once the server has sent it `cutAfter` bytes (or when told), or
// passes the set-up and its answer and then nothing, or takes connections
// and never answers, or answers junk. A relay passes each chunk `delay`
// after it came, each way, as a link with a round trip of twice that does,
// and may work `busyFirst` before it takes a connection (a server that
// resets on a busy machine: the connection waits in its listen queue).
// It takes a free display number as a server does (its /tmp/.X<n>-lock), so
// servers started beside it pick others.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace velka::test {

class XRelay {
public:
    enum class Mode { Relay, SetUpOnly, Silent, Junk };

    // `server`: the X server's display number (Relay, SetUpOnly).
    XRelay(Mode mode, int server, std::size_t cutAfter = SIZE_MAX, std::chrono::milliseconds delay = {},
        std::chrono::milliseconds busyFirst = {})
        : m_mode(mode)
        , m_server(server)
        , m_cutAfter(cutAfter)
        , m_delay(delay)
        , m_busyUntil(Clock::now() + busyFirst)
        , m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
    {
        for (int n = 300; n < 1000 && m_display < 0; ++n)
            Take(n);
        if (m_display >= 0)
            m_thread = std::thread([this] { Run(); });
    }
    ~XRelay()
    {
        m_ending = true;
        Wake();
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            close(m_listen);
        for (const Pair& p : m_pairs) {
            close(p.client);
            if (p.server >= 0)
                close(p.server);
        }
        RemoveFiles();
        close(m_wake);
    }
    XRelay(const XRelay&) = delete;
    XRelay& operator=(const XRelay&) = delete;

    int display() const { return m_display; }
    std::string name() const { return ":" + std::to_string(m_display); }
    // Cuts the connections now, and the ones that come later at once.
    void CutNow()
    {
        m_cutAll = true;
        Wake();
    }
    // Connections taken so far.
    int Connections() const { return m_connections; }
    // Its socket and lock go: what a process that ends without the
    // destructor does (no allocation: a signal handler may).
    void RemoveFiles() const
    {
        if (m_display < 0)
            return;
        unlink(m_socketPath.c_str());
        unlink(m_lockPath.c_str());
    }

    static std::string SocketPath(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

private:
    using Clock = std::chrono::steady_clock;
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    struct Pair {
        int client;
        int server;
        std::size_t fromServer { 0 };
        std::size_t fromClient { 0 };
        std::deque<Chunk> toClient {}, toServer {}; // in the order they came
        bool ending { false }; // cut once what came before has passed
        bool muted { false }; // SetUpOnly: its set-up has been answered
        bool deaf { false }; // its requests are dropped from the first frame on
        bool bigEndian { false }; // the client's byte order, from its set-up
        std::size_t setUpAnswer { 0 }; // its length, once its header came
        std::array<unsigned char, 8> header {}; // the set-up answer's
    };

    static std::string LockPath(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }

    // A lock whose process has ended is a stale one, as servers take it.
    static bool Stale(const std::string& lockPath)
    {
        char text[16] = {};
        const int fd = open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const auto got = read(fd, text, sizeof text - 1);
        close(fd);
        const int pid = got > 0 ? std::atoi(text) : 0;
        return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
    }

    void Take(int n)
    {
        const std::string lockPath = LockPath(n);
        const std::string path = SocketPath(n);
        if (Stale(lockPath)) {
            unlink(path.c_str());
            unlink(lockPath.c_str());
        }
        const int lock = open(lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lock < 0)
            return;
        char pid[16];
        const int length = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
        [[maybe_unused]] auto written = write(lock, pid, static_cast<std::size_t>(length));
        close(lock);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        unlink(path.c_str()); // a socket file no lock holds
        m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(m_listen, 8) == 0) {
            m_display = n;
            m_socketPath = path;
            m_lockPath = lockPath;
            return;
        }
        close(m_listen);
        m_listen = -1;
        unlink(lockPath.c_str());
    }

    void Wake()
    {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(m_wake, &one, sizeof one);
    }

    int ConnectToServer() const
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const std::string path = SocketPath(m_server);
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    static bool SendAll(int fd, const char* data, std::size_t size)
    {
        while (size > 0) {
            const auto sent = send(fd, data, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    void Cut(Pair& p)
    {
        m_requests.erase(p.client);
        shutdown(p.client, SHUT_RDWR);
        close(p.client);
        if (p.server >= 0)
            close(p.server);
        p.client = p.server = -1;
    }

    void Accept()
    {
        const int client = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        ++m_connections;
        Pair p { client, -1 };
        if (m_mode == Mode::Junk) {
            // A set-up answer's first eight bytes say how many follow: these
            // say thousands, which never come.
            constexpr char kJunk[] = "this is no X server\n";
            SendAll(client, kJunk, sizeof kJunk - 1);
        } else if (Relays()) {
            p.server = ConnectToServer();
            if (p.server < 0 || m_cutAll || m_cutAfter == 0) {
                Cut(p);
                return;
            }
        }
        m_pairs.push_back(p);
    }

    bool Relays() const { return m_mode == Mode::Relay || m_mode == Mode::SetUpOnly; }

    // How much of the server's answer may come now: up to the cut, and for
    // SetUpOnly the set-up answer's header, then the rest of that answer.
    std::size_t Room(const Pair& p) const
    {
        std::size_t room = m_cutAfter - p.fromServer;
        if (m_mode == Mode::SetUpOnly)
            room = std::min(room, (p.setUpAnswer ? p.setUpAnswer : kHeader) - p.fromServer);
        return room;
    }

    // Takes what a side sent into the other's queue; false once the pair is cut.
    bool Pass(Pair& p, bool fromServer)
    {
        char buffer[65536];
        const int from = fromServer ? p.server : p.client;
        const std::size_t room = fromServer ? std::min(sizeof buffer, Room(p)) : sizeof buffer;
        const auto got = recv(from, buffer, room, 0);
        if (got < 0 && errno == EINTR)
            return true;
        if (got <= 0) {
            p.ending = true;
            return Flush(p);
        }
        std::size_t size = static_cast<std::size_t>(got);
        if (!fromServer && p.deaf)
            return true;
        // Nothing of the first frame's request passes: the cut, or the
        // silence, comes before it.
        const bool frame = !fromServer && m_firstFrame != FirstFrame::Passes && FrameBegins(p.client, buffer, &size);
        (fromServer ? p.toClient : p.toServer).push_back(Chunk { Clock::now() + m_delay, std::string(buffer, size) });
        if (!fromServer) {
            if (p.fromClient == 0)
                p.bigEndian = buffer[0] == 'B'; // the set-up's first byte
            p.fromClient += size;
            if (frame && m_firstFrame == FirstFrame::Silent)
                p.deaf = true; // what it asked before is answered, nothing after
            else
                p.ending = p.ending || frame;
            return Flush(p);
        }
        for (std::size_t i = 0; i < size && p.fromServer + i < kHeader; ++i)
            p.header[p.fromServer + i] = static_cast<unsigned char>(buffer[i]);
        p.fromServer += size;
        if (m_mode == Mode::SetUpOnly && p.setUpAnswer == 0 && p.fromServer >= kHeader) {
            // Bytes 6 and 7: how many 4-byte units follow the header.
            const unsigned units = p.bigEndian ? p.header[6] << 8 | p.header[7] : p.header[7] << 8 | p.header[6];
            p.setUpAnswer = kHeader + 4 * units;
        }
        if (p.setUpAnswer && p.fromServer >= p.setUpAnswer)
            p.muted = true;
        if (p.fromServer >= m_cutAfter)
            p.ending = true;
        return Flush(p);
    }

    // Passes the chunks that are due; false once the pair is cut.
    bool Flush(Pair& p)
    {
        const auto now = Clock::now();
        for (const bool toClient : { true, false }) {
            auto& queue = toClient ? p.toClient : p.toServer;
            while (!queue.empty() && queue.front().due <= now) {
                if (!SendAll(toClient ? p.client : p.server, queue.front().bytes.data(), queue.front().bytes.size())) {
                    Cut(p);
                    return false;
                }
                queue.pop_front();
            }
        }
        if (p.ending && p.toClient.empty() && p.toServer.empty()) {
            Cut(p);
            return false;
        }
        return true;
    }

    // Until the next chunk is due, in ms; -1 when none waits.
    int Timeout() const
    {
        std::optional<Clock::time_point> next;
        for (const Pair& p : m_pairs)
            for (const auto* queue : { &p.toClient, &p.toServer })
                if (!queue->empty() && (!next || queue->front().due < *next))
                    next = queue->front().due;
        if (!next)
            return -1;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now()).count();
        return static_cast<int>(std::clamp<long long>(wait, 0, INT_MAX));
    }

    void Run()
    {
        // Work, not only sleep: a server busy with a reset is seen by its CPU
        // time growing. A fifth of a core, not a whole one of the machine
        // the tests share.
        while (!m_ending && Clock::now() < m_busyUntil) {
            const auto rest = Clock::now() + std::chrono::milliseconds(20);
            while (Clock::now() < rest) { }
            std::this_thread::sleep_for(std::chrono::milliseconds(80));
        }
        while (!m_ending) {
            std::vector<pollfd> fds { { m_wake, POLLIN, 0 }, { m_listen, POLLIN, 0 } };
            for (const Pair& p : m_pairs) {
                // A side not read is not polled, but for a hang-up of a client
                // that is never answered.
                const bool reading = !p.ending && !p.muted;
                fds.push_back(pollfd { reading ? p.client : -1, static_cast<short>(Relays() ? POLLIN : 0), 0 });
                fds.push_back(pollfd { reading ? p.server : -1, POLLIN, 0 });
            }
            if (poll(fds.data(), fds.size(), Timeout()) < 0 && errno != EINTR)
                return;
            if (fds[0].revents) {
                std::uint64_t count = 0;
                [[maybe_unused]] auto drained = read(m_wake, &count, sizeof count);
            }
            if (m_cutAll) {
                for (Pair& p : m_pairs)
                    Cut(p);
                m_pairs.clear();
            }
            for (std::size_t i = 0; i < m_pairs.size() && !m_cutAll; ++i) {
                Pair& p = m_pairs[i];
                if ((fds[2 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) && !Pass(p, false))
                    continue;
                if (p.server >= 0 && (fds[3 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)) && !Pass(p, true))
                    continue;
                if (p.client >= 0)
                    Flush(p);
            }
            std::erase_if(m_pairs, [](const Pair& p) { return p.client < 0; });
            if (fds[1].revents & POLLIN)
                Accept();
        }
    }

    static constexpr std::size_t kHeader = 8; // of a set-up answer
    const Mode m_mode;
    const int m_server;
    const std::size_t m_cutAfter;
    const std::chrono::milliseconds m_delay;
    const Clock::time_point m_busyUntil;
    int m_wake;
    int m_listen { -1 };
    int m_display { -1 };
    std::string m_socketPath;
    std::string m_lockPath;
    std::atomic<bool> m_ending { false };
    std::atomic<bool> m_cutAll { false };
    std::atomic<int> m_connections { 0 };
    std::vector<Pair> m_pairs; // the relay's thread's
    std::thread m_thread;

public:
    // Cuts a connection before the request that begins SDL's first frame
    // (the first graphics context made after a window was mapped): once
    // SDL's window is made, before anything is drawn in it. Before the
    // first connection.
    void CutAtTheFirstFrame() { m_firstFrame = FirstFrame::Cut; }
    // Keeps it open there, passing none of its requests from then on: a
    // display gone silent as the frame begins.
    void SilentAtTheFirstFrame() { m_firstFrame = FirstFrame::Silent; }

private:
    // Where a client's requests stand (a little-endian client's): its
    // set-up is 12 bytes and two padded strings, each request 4 bytes with
    // its length in 4-byte units (0: a 4-byte length after it).
    struct Requests {
        std::vector<unsigned char> head;
        std::size_t skip = 0;
        bool setUp = false;
        bool mapped = false;
    };
    enum : unsigned char { kMapWindow = 8, kCreateGc = 55 };

    // True when the first frame's request is in `data`: `size` becomes
    // the bytes before it.
    bool FrameBegins(int client, const char* data, std::size_t* size)
    {
        Requests& r = m_requests[client];
        for (std::size_t i = 0; i < *size; ++i) {
            if (r.skip > 0) {
                const std::size_t n = std::min(r.skip, *size - i);
                r.skip -= n;
                i += n - 1;
                continue;
            }
            r.head.push_back(static_cast<unsigned char>(data[i]));
            const auto word
                = [&](std::size_t at) { return std::size_t { r.head[at] } | std::size_t { r.head[at + 1] } << 8; };
            if (!r.setUp) {
                if (r.head.size() == 12) {
                    r.skip = (word(6) + 3) / 4 * 4 + (word(8) + 3) / 4 * 4;
                    r.setUp = true;
                    r.head.clear();
                }
                continue;
            }
            if (r.head.size() < 4 || (word(2) == 0 && r.head.size() < 8))
                continue;
            if (r.head[0] == kCreateGc && r.mapped) {
                *size = i + 1 >= r.head.size() ? i + 1 - r.head.size() : 0; // begun in an earlier read
                return true;
            }
            r.mapped = r.mapped || r.head[0] == kMapWindow;
            const std::size_t units = word(2) != 0 ? word(2) : (word(4) | word(6) << 16);
            r.skip = units * 4 - r.head.size();
            r.head.clear();
        }
        return false;
    }

    enum class FirstFrame { Passes, Cut, Silent };
    std::atomic<FirstFrame> m_firstFrame { FirstFrame::Passes };
    std::map<int, Requests> m_requests; // the relay's thread's, by client
};

}
