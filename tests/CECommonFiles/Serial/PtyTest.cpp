#include "platform/serial/Pty.h"
#include "platform/Sync.h"
#include "platform/serial/Comm.h"
#include "tests/support/CECommonFilesTestSupport.h"
#include "tests/support/ProcessLeftovers.h"
#include "tests/support/PtyPort.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <numeric>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using velka::test::Bytes;
using velka::test::PtyPort;

HANDLE OpenShared(const std::u16string& name)
{
    return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, 0, nullptr);
}

TEST(PtyPair, SlaveIsRawBeforeAnyHostProgramsIt)
{
    platform::PtyPair pty;
    ASSERT_TRUE(pty.IsOpen());
    EXPECT_EQ(pty.SlavePath().rfind("/dev/pts/", 0), 0u) << pty.SlavePath();
    platform::PtyPair::LineSettings line;
    ASSERT_TRUE(pty.GetLineSettings(line));
    EXPECT_TRUE(line.raw);
    EXPECT_EQ(line.dataBits, 8);
    EXPECT_FALSE(line.softwareFlowOut);
}

TEST(PtyPair, MasterOutlivesHostReopening)
{
    PtyPort port;
    auto& pty = port.pty();
    for (int round = 0; round < 3; ++round) {
        HANDLE host = OpenShared(port.name());
        ASSERT_NE(host, INVALID_HANDLE_VALUE);
        const BYTE byte = static_cast<BYTE>(round);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(host, &byte, 1, &written, nullptr));
        EXPECT_EQ(pty.ReadExactly(1, 5000), Bytes { byte });
        CloseHandle(host);
        // No host now: the master sees silence, not an error.
        BYTE scratch[4];
        EXPECT_EQ(pty.Read(scratch, sizeof scratch, 20), 0);
    }
}

TEST(PtyPair, ReadableHandleWakesAWait)
{
    PtyPort port;
    auto& pty = port.pty();
    HANDLE host = OpenShared(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE handles[] = { stop, pty.ReadableHandle() };
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 10), WAIT_TIMEOUT);
    const BYTE byte = 0x42;
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(host, &byte, 1, &written, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 5000), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(pty.WaitReadable(0));
    EXPECT_EQ(pty.Drain(), Bytes { byte });
    EXPECT_FALSE(pty.WaitReadable(0));
    CloseHandle(stop);
    CloseHandle(host);
}

TEST(PtyPair, PacedWriteTakesTheLineTime)
{
    PtyPort port;
    HANDLE host = OpenShared(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    Bytes bytes(1152); // 100 ms at 115200 baud
    std::iota(bytes.begin(), bytes.end(), BYTE { 0 });
    std::thread reader([&] {
        Bytes got(bytes.size());
        DWORD total = 0;
        COMMTIMEOUTS timeouts { MAXDWORD, MAXDWORD, 5000, 0, 0 };
        SetCommTimeouts(host, &timeouts);
        while (total < got.size()) {
            DWORD n = 0;
            if (!ReadFile(host, got.data() + total, static_cast<DWORD>(got.size() - total), &n, nullptr) || n == 0)
                break;
            total += n;
        }
        EXPECT_EQ(got, bytes);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(port.pty().Write(bytes, 115200));
    auto elapsed = std::chrono::steady_clock::now() - start;
    reader.join();
    EXPECT_GE(elapsed, std::chrono::milliseconds(90));
    CloseHandle(host);
}

// The link leads through the pair's own descriptor to the same terminal, and
// the host's raw line works through it both ways (no CR/LF mapping).
TEST(PtyPair, SymlinkLeadsToTheSlaveAndGoesAway)
{
    const auto link = std::filesystem::path(::testing::TempDir()) / "velka-pty-link";
    {
        platform::PtyPair pty;
        ASSERT_TRUE(pty.CreateSymlink(link.string()));
        EXPECT_EQ(
            std::filesystem::read_symlink(link).string().rfind("/proc/" + std::to_string(getpid()) + "/fd/", 0), 0u)
            << std::filesystem::read_symlink(link);
        EXPECT_EQ(std::filesystem::canonical(link).string(), pty.SlavePath());
        const HANDLE host = [&] {
            const velka::test::ScopedEnv port("VELKA_COM78", link.string());
            return OpenShared(u"COM78:");
        }();
        ASSERT_NE(host, INVALID_HANDLE_VALUE);
        const BYTE lineFeed = 0x0A;
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(host, &lineFeed, 1, &written, nullptr));
        EXPECT_EQ(pty.ReadExactly(2, 200), Bytes { lineFeed });
        const BYTE carriageReturn = 0x0D;
        ASSERT_TRUE(pty.Write(&carriageReturn, 1));
        COMMTIMEOUTS timeouts { MAXDWORD, MAXDWORD, 5000, 0, 0 };
        ASSERT_TRUE(SetCommTimeouts(host, &timeouts));
        BYTE got = 0;
        DWORD read = 0;
        EXPECT_TRUE(ReadFile(host, &got, 1, &read, nullptr));
        EXPECT_EQ(got, carriageReturn);
        CloseHandle(host);
    }
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    // The run's folder beside it goes too.
    for (const auto& entry : std::filesystem::directory_iterator(link.parent_path()))
        EXPECT_NE(entry.path().filename().string().rfind(".velka-pty-link.", 0), 0u) << entry.path();
}

// A gone run's link (a killed simulator's) leads to no later terminal, even
// one at the same descriptor numbers in a process of the same id (here: this
// one, the numbers freed and taken again); the port is missing. The next link
// made at that path removes the folder the gone run left beside it.
TEST(PtyPair, AGoneRunsLinkLeadsToNoLaterTerminal)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(::testing::TempDir()) / ("velka-pty-gone-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path link = folder / "com4";
    {
        platform::PtyPair first;
        ASSERT_TRUE(first.CreateSymlink(link.string()));
        fs::copy_symlink(link, folder / "gone");
    }
    platform::PtyPair later;
    ASSERT_TRUE(later.IsOpen());
    // The gone link as it was left, and one whose folder number is a terminal now.
    const std::string gone = fs::read_symlink(folder / "gone").string();
    const int terminal = open(later.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(terminal, 0);
    fs::create_symlink(
        "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(terminal) + gone.substr(gone.rfind('/')),
        folder / "gone-terminal");
    for (const char* name : { "gone", "gone-terminal" }) {
        const velka::test::ScopedEnv port("VELKA_COM79", (folder / name).string());
        const HANDLE host = OpenShared(u"COM79:");
        EXPECT_EQ(host, INVALID_HANDLE_VALUE) << fs::read_symlink(folder / name) << " reached " << later.SlavePath();
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << name;
        if (host != INVALID_HANDLE_VALUE)
            CloseHandle(host);
    }
    close(terminal);
    // What a killed run leaves: its link, and its folder with the token.
    const std::string dead = "/proc/" + std::to_string(velka::test::EndedPid()) + "/fd/";
    fs::create_directory(folder / ".com4.AbC123");
    fs::create_symlink(dead + "512", folder / ".com4.AbC123" / "AbC123");
    fs::create_symlink(dead + "3/AbC123", link);
    ASSERT_TRUE(later.CreateSymlink(link.string()));
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / ".com4.AbC123")));
    EXPECT_EQ(fs::canonical(link).string(), later.SlavePath());
    fs::remove_all(folder);
}

// Only a symbolic link (one an earlier run left) is replaced: a file given by
// mistake, or a folder, stays as it was and the call fails.
TEST(PtyPair, SymlinkReplacesOnlyALink)
{
    namespace fs = std::filesystem;
    const fs::path link = fs::path(::testing::TempDir()) / "velka-pty-link-over";
    const fs::path file = fs::path(::testing::TempDir()) / "velka-pty-link-file";
    struct Case {
        const char* what;
        fs::file_type there; // what is at the link's path before
        bool replaced;
    };
    const Case cases[] = {
        { "a regular file", fs::file_type::regular, false },
        { "a folder", fs::file_type::directory, false },
        { "a link to a file", fs::file_type::symlink, true },
    };
    for (const Case& c : cases) {
        velka::test::WriteFileBytes(file, "wait 1\n");
        if (c.there == fs::file_type::regular)
            fs::copy_file(file, link);
        else if (c.there == fs::file_type::directory)
            fs::create_directory(link);
        else
            fs::create_symlink(file, link);
        {
            platform::PtyPair pty;
            const bool made = pty.CreateSymlink(link.string());
            const int error = errno;
            EXPECT_EQ(made, c.replaced) << c.what;
            if (!made) {
                EXPECT_EQ(error, EEXIST) << c.what;
            }
            EXPECT_EQ(fs::symlink_status(link).type(), c.replaced ? fs::file_type::symlink : c.there) << c.what;
        }
        // The link goes with the pair; what the user had stays.
        EXPECT_EQ(fs::exists(fs::symlink_status(link)), !c.replaced) << c.what;
        EXPECT_EQ(velka::test::ReadFileBytes(c.there == fs::file_type::regular ? link : file), "wait 1\n") << c.what;
        fs::remove_all(link);
    }
    fs::remove(file);
}

TEST(PtyPair, HangupDropsTheHostsLine)
{
    PtyPort port;
    HANDLE host = OpenShared(port.name());
    ASSERT_NE(host, INVALID_HANDLE_VALUE);
    port.pty().Hangup();
    EXPECT_FALSE(port.pty().IsOpen());
    BYTE scratch[4];
    EXPECT_EQ(port.pty().Read(scratch, sizeof scratch, 0), -1);
    EXPECT_FALSE(port.pty().Write(scratch, 1));
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(host, scratch, sizeof scratch, &read, nullptr));
    CloseHandle(host);
}

}
