// The tools asked for their usage, and given what they do not take.
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs five command-line tools through the shell and holds their exit status, stdout and stderr
// against a table of calls. Each row becomes one command line; RunTool sends its two streams to
// files in a scratch folder and hands back their contents with the status. Help rows expect status
// 0 and the purpose and usage on stdout, error rows status 2, a message on stderr and an empty
// stdout. The folder has to exist before the first call and goes away after the last row.
struct ToolAnswer {
    int status { -1 };
    std::string out;
    std::string err;
};

// The command is pasted into the shell line as it stands, so quoting is the caller's work. Each
// call overwrites the same two files, so calls that share a folder must not overlap.
ToolAnswer RunTool(const std::filesystem::path& folder, const std::string& command)
{
    const std::string out = (folder / "out").string(), err = (folder / "err").string();
    // With stdin at /dev/null, a tool that reads input meets its end at once instead of waiting on
    // a terminal.
    const int raw = std::system((command + " > '" + out + "' 2> '" + err + "' < /dev/null").c_str());
    // system() gives a wait status, not the exit code: on Linux exit 2 arrives as 512, and
    // WEXITSTATUS makes it 2 again. Anything but a normal exit becomes -1, which no row expects.
    return { WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, velka::test::ReadFileBytes(out), velka::test::ReadFileBytes(err) };
}

TEST(ToolUsage, HelpIsNoErrorAndAUsageErrorIsTwoNamingWhatIsWrong)
{
    struct Case {
        const char* name; // how the tool names itself
        const char* path;
        // Left unquoted so that the shell splits it: "--pid x list" reaches the tool as three
        // arguments, "" as none.
        const char* args;
        int status;
        const char* err; // stderr whole when it ends in a newline, else a part of it
    };
    const Case cases[] = {
        { "velka-display", VELKA_DISPLAY_TOOL, "--help", 0, "" },
        { "velka-display", VELKA_DISPLAY_TOOL, "-h", 0, "" },
        { "velka-msg", VELKA_MSG_TOOL, "--help", 0, "" },
        { "velka-msg", VELKA_MSG_TOOL, "-h", 0, "" },
        { "velka-reg", VELKA_REG_TOOL, "--help", 0, "" },
        { "velka-reg", VELKA_REG_TOOL, "-h", 0, "" },
        { "velka-art", VELKA_ART_TOOL, "--help", 0, "" },
        { "velka-art", VELKA_ART_TOOL, "-h", 0, "" },
        { "gen-k5-screens", GEN_K5_SCREENS_TOOL, "--help", 0, "" },
        { "gen-k5-screens", GEN_K5_SCREENS_TOOL, "-h", 0, "" },
        // One line each, naming what is wrong, the last read as a reason by
        // the scripts; without arguments, the usage.
        { "velka-display", VELKA_DISPLAY_TOOL, "--bogus-option", 2,
            "velka-display: unknown option --bogus-option (velka-display --help gives the usage)\n" },
        { "velka-display", VELKA_DISPLAY_TOOL, "--pid x list", 2,
            "velka-display: --pid needs a process number (velka-display --help gives the usage)\n" },
        { "velka-msg", VELKA_MSG_TOOL, "--bogus-option", 2,
            "velka-msg: unknown option --bogus-option (velka-msg --help gives the usage)\n" },
        { "velka-msg", VELKA_MSG_TOOL, "window RuDu --bogus-option", 2,
            "velka-msg: unknown option --bogus-option (velka-msg --help gives the usage)\n" },
        { "velka-msg", VELKA_MSG_TOOL, "window RuDu --pid-file", 2,
            "velka-msg: --pid-file needs a value (velka-msg --help gives the usage)\n" },
        { "velka-msg", VELKA_MSG_TOOL, "bogus", 2,
            "velka-msg: unknown command bogus (velka-msg --help gives the usage)\n" },
        { "velka-msg", VELKA_MSG_TOOL, "post WM_CLOSE 0", 2,
            "velka-msg: wrong arguments for post (velka-msg --help gives the usage)\n" },
        { "velka-msg", VELKA_MSG_TOOL, "", 2, "usage: velka-msg " },
        { "velka-reg", VELKA_REG_TOOL, "--bogus-option", 2,
            "velka-reg: unknown option --bogus-option (velka-reg --help gives the usage)\n" },
        { "velka-reg", VELKA_REG_TOOL, "dump --bogus-option", 2,
            "velka-reg: unknown option --bogus-option (velka-reg --help gives the usage)\n" },
        { "velka-reg", VELKA_REG_TOOL, "dump A B", 2,
            "velka-reg: dump takes one key (velka-reg --help gives the usage)\n" },
        { "velka-reg", VELKA_REG_TOOL, "", 2, "usage: velka-reg " },
        { "velka-art", VELKA_ART_TOOL, "--bogus-option", 2,
            "velka-art: unknown option --bogus-option (velka-art --help gives the usage)\n" },
        { "velka-art", VELKA_ART_TOOL, "generate --bogus-option TABLE OUT", 2,
            "velka-art: unknown option --bogus-option (velka-art --help gives the usage)\n" },
        { "velka-art", VELKA_ART_TOOL, "generate --style bogus TABLE OUT", 2,
            "velka-art: unknown style bogus (drawn or signature) (velka-art --help gives the usage)\n" },
        { "velka-art", VELKA_ART_TOOL, "decode FILE.png x 1", 2,
            "velka-art: X and Y must be numbers (velka-art --help gives the usage)\n" },
        { "velka-art", VELKA_ART_TOOL, "", 2, "usage: velka-art " },
        { "gen-k5-screens", GEN_K5_SCREENS_TOOL, "--bogus-option", 2,
            "gen-k5-screens: unknown option --bogus-option (gen-k5-screens --help gives the usage)\n" },
        { "gen-k5-screens", GEN_K5_SCREENS_TOOL, "", 2, "usage: gen-k5-screens " },
    };
    // The process number keeps test processes running at the same time out of each other's files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vtu-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // No program to find: an option must not be taken for a command.
    const velka::test::ScopedEnv runtime("XDG_RUNTIME_DIR", folder.string());
    // The checks inside are EXPECT, not ASSERT, so a failing row neither hides the later ones nor
    // skips the removal of the folder.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.args);
        const ToolAnswer answer = RunTool(folder, "'" + std::string(c.path) + "' " + c.args);
        EXPECT_EQ(answer.status, c.status);
        const std::string err = c.err;
        // The empty test comes first because back() needs a character. An empty text is found in
        // any string, so help rows ask nothing of stderr.
        if (!err.empty() && err.back() == '\n')
            EXPECT_EQ(answer.err, err);
        else
            EXPECT_NE(answer.err.find(err), std::string::npos) << answer.err;
        if (c.status != 0) {
            EXPECT_EQ(answer.out, "");
            continue;
        }
        // What the tool is for, then how it is called.
        const auto lines = velka::test::SplitLines(answer.out);
        // ADD_FAILURE does not leave the loop body; without the continue, lines[0] and lines[1]
        // would be read past the end.
        if (lines.size() < 2) {
            ADD_FAILURE() << "no purpose and usage: " << answer.out;
            continue;
        }
        // rfind from position 0 can match only at the start, so 0 means the line begins with the
        // prefix.
        EXPECT_EQ(lines[0].rfind(std::string(c.name) + ": ", 0), 0u) << lines[0];
        EXPECT_EQ(lines[1].rfind("usage: " + std::string(c.name) + " ", 0), 0u) << lines[1];
    }
    std::filesystem::remove_all(folder);
}

}
