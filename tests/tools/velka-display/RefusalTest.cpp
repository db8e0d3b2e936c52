// velka-display against a program that refuses the command: the program's
// reason, with the system's, is the call's last line on stderr, where the
// job scripts take it from.
#include "platform/window/Display.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(DisplayTool, ARefusedSnapshotEndsWithTheProgramsReasonOnStderr)
{
    const fs::path folder = fs::temp_directory_path() / ("vdr-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    velka::test::WriteFileBytes(folder / "file", "x");
    const velka::test::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.string());
    platform::display::Options options;
    options.backend = "headless";
    options.close_signals = false;
    ASSERT_EQ(platform::display::Start(options), platform::display::Backend::Headless);
    struct Case {
        const char* file;
        const char* reason;
    };
    // Root writes any folder: places no permission keeps it from.
    const Case cases[] = {
        { "file/shot.png", "Not a directory" },
        { "missing/shot.png", "No such file or directory" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string shot = (folder / c.file).string(), out = (folder / "out").string(),
                          err = (folder / "err").string();
        const int raw = std::system(("'" + std::string(VELKA_DISPLAY_TOOL) + "' --pid " + std::to_string(getpid())
            + " snapshot '" + shot + "' > '" + out + "' 2> '" + err + "'")
                                        .c_str());
        EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
        EXPECT_EQ(velka::test::ReadFileBytes(out), "");
        EXPECT_EQ(velka::test::ReadFileBytes(err),
            "velka-display: cannot write " + shot + ": " + std::string(c.reason) + "\n");
    }
    platform::display::Stop();
    fs::remove_all(folder);
}

}
