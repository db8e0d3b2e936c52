// velka-display against a program that stopped answering: its socket still
// takes connections into the listen queue, or no more once the queue is full.
// The tool ends on its own with one line and status 3 either way.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A socket of the program's name on which nobody ever accepts: a stopped
// program's, as the kernel sees it. Its descriptors go into `open`.
bool SilentSocket(const std::string& path, bool queueFull, std::vector<int>* open)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    open->push_back(fd);
    // A backlog of 0 holds one connection; a second finds the queue full.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 0) != 0)
        return false;
    if (!queueFull)
        return true;
    const int filler = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    open->push_back(filler);
    return filler >= 0 && connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

TEST(DisplayTool, AProgramThatDoesNotAnswerEndsTheCallWithAReason)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vdt-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "velka");
    chmod((folder / "velka").c_str(), 0700);
    struct Case {
        const char* name;
        int pid; // a name for the socket only: the tool asks no process
        bool queueFull;
        const char* command;
        const char* line;
    };
    const Case cases[] = {
        { "the answer never comes", 910001, false, "list", "velka-display: process 910001 did not answer within 5 s" },
        { "the listen queue is full", 910002, true, "snapshot",
            "velka-display: process 910002 did not answer within 5 s" },
        { "a held touch waits for its hold", 910003, false, "touch 10 10 --hold 1000",
            "velka-display: process 910003 did not answer within 6 s" },
        // The connect's bound ran out, not the answer's.
        { "a held touch the program never takes", 910004, true, "touch 10 10 --hold 1000",
            "velka-display: process 910004 did not answer within 5 s" },
    };
    // All at once, each bounded generously by timeout(1) should it hang.
    std::string command;
    std::vector<int> open;
    for (const Case& c : cases) {
        const std::string path = (folder / "velka" / ("display-" + std::to_string(c.pid) + ".sock")).string();
        EXPECT_TRUE(SilentSocket(path, c.queueFull, &open)) << c.name;
        const std::string base = (folder / std::to_string(c.pid)).string();
        command += "(XDG_RUNTIME_DIR='" + folder.string() + "' timeout -s KILL 120 '" + std::string(VELKA_DISPLAY_TOOL)
            + "' --pid " + std::to_string(c.pid) + " " + c.command + " > '" + base + ".out' 2> '" + base
            + ".err'; echo $? > '" + base + ".status') & ";
    }
    EXPECT_EQ(std::system((command + "wait").c_str()), 0);
    for (int fd : open) {
        if (fd >= 0)
            close(fd);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string base = (folder / std::to_string(c.pid)).string();
        EXPECT_EQ(velka::test::ReadFileBytes(base + ".status"), "3\n");
        EXPECT_EQ(velka::test::ReadFileBytes(base + ".err"), std::string(c.line) + "\n");
        EXPECT_EQ(velka::test::ReadFileBytes(base + ".out"), "");
    }
    std::filesystem::remove_all(folder);
}

}
