// A display in front of a private X server (XServer.h), for a display that
// fails: it relays each client to the server and cuts the connection once
// the server has sent it `cutAfter` bytes (or when told), or it takes
// connections and never answers, or answers junk. It takes a free display
// number as a server does (its /tmp/.X<n>-lock), so servers started beside
// it pick others.
#pragma once

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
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
    enum class Mode { Relay, Silent, Junk };

    // `server`: the X server's display number (Relay only).
    XRelay(Mode mode, int server, std::size_t cutAfter = SIZE_MAX)
        : m_mode(mode)
        , m_server(server)
        , m_cutAfter(cutAfter)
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
    struct Pair {
        int client;
        int server;
        std::size_t fromServer;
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
        Pair p { client, -1, 0 };
        if (m_mode == Mode::Junk) {
            // A set-up answer's first eight bytes say how many follow: these
            // say thousands, which never come.
            constexpr char kJunk[] = "this is no X server\n";
            SendAll(client, kJunk, sizeof kJunk - 1);
        } else if (m_mode == Mode::Relay) {
            p.server = ConnectToServer();
            if (p.server < 0 || m_cutAll || m_cutAfter == 0) {
                Cut(p);
                return;
            }
        }
        m_pairs.push_back(p);
    }

    // False once the pair is cut.
    bool Pass(Pair& p, bool fromServer)
    {
        char buffer[65536];
        const int from = fromServer ? p.server : p.client;
        const int to = fromServer ? p.client : p.server;
        std::size_t room = sizeof buffer;
        if (fromServer)
            room = std::min(room, m_cutAfter - p.fromServer);
        const auto got = recv(from, buffer, room, 0);
        if (got < 0 && errno == EINTR)
            return true;
        std::size_t passed = got > 0 ? static_cast<std::size_t>(got) : 0;
        const bool frame = !fromServer && m_firstFrame && FrameBegins(p.client, buffer, &passed);
        if (got <= 0 || !SendAll(to, buffer, passed) || frame) {
            Cut(p);
            return false;
        }
        if (fromServer) {
            p.fromServer += static_cast<std::size_t>(got);
            if (p.fromServer >= m_cutAfter) {
                Cut(p);
                return false;
            }
        }
        return true;
    }

    void Run()
    {
        while (!m_ending) {
            std::vector<pollfd> fds { { m_wake, POLLIN, 0 }, { m_listen, POLLIN, 0 } };
            for (const Pair& p : m_pairs) {
                fds.push_back(pollfd { p.client, static_cast<short>(m_mode == Mode::Relay ? POLLIN : 0), 0 });
                fds.push_back(pollfd { p.server, POLLIN, 0 });
            }
            if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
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
                if (p.server >= 0 && (fds[3 + 2 * i].revents & (POLLIN | POLLHUP | POLLERR)))
                    Pass(p, true);
            }
            std::erase_if(m_pairs, [](const Pair& p) { return p.client < 0; });
            if (fds[1].revents & POLLIN)
                Accept();
        }
    }

    const Mode m_mode;
    const int m_server;
    const std::size_t m_cutAfter;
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
    void CutAtTheFirstFrame() { m_firstFrame = true; }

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

    std::atomic<bool> m_firstFrame { false };
    std::map<int, Requests> m_requests; // the relay's thread's, by client
};

}
