/*
 * Reads the process's own command line and name from /proc and hands them out unless a test has
 * set a replacement. One state object holds the cached text and both replacements, and its mutex
 * guards them all. The command line is built once and kept, because callers receive a bare pointer
 * into it; the name is worked out anew on each call and returned as a copy.
 */
#include "platform/process_info/ProcessInfo.h"
#include "platform/Text.h"

#include <climits>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

constexpr const char* kCmdlinePath = "/proc/self/cmdline";
constexpr const char* kExePath = "/proc/self/exe";

struct ProcessInfoState {
    std::mutex mutex;
    std::optional<std::u16string> command_line; // read on first use
    std::optional<std::u16string> command_line_override;
    std::optional<std::u16string> name_override;
};

ProcessInfoState& state()
{
    static ProcessInfoState s;
    return s;
}

// /proc/self/cmdline: every argument followed by a NUL, argv[0] first.
std::vector<std::string> ReadArguments()
{
    std::ifstream in(kCmdlinePath, std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    std::size_t begin = 0;
    while (begin < raw.size()) {
        std::size_t end = raw.find('\0', begin);
        if (end == std::string::npos)
            end = raw.size();
        // Two NULs in a row give an empty argument, so "a\0\0b\0" yields "a", "" and "b".
        args.emplace_back(raw, begin, end - begin);
        begin = end + 1;
    }
    return args;
}

std::u16string JoinArguments(const std::vector<std::string>& args)
{
    std::string line;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (i > 1)
            line += ' ';
        // An empty argument is quoted too, or it would vanish between two spaces: x, "a b" and ""
        // become x "a b" "".
        const bool quote = args[i].empty() || args[i].find(' ') != std::string::npos;
        line += quote ? "\"" + args[i] + "\"" : args[i];
    }
    return Utf8ToUtf16(line);
}

std::string ExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink(kExePath, buffer, sizeof buffer);
    // readlink writes no closing NUL, so the length has to come from n. With no link to read,
    // argv[0] stands in.
    if (n > 0)
        return std::string(buffer, static_cast<std::size_t>(n));
    auto args = ReadArguments();
    return args.empty() ? std::string() : args.front();
}

std::u16string NameWithoutExtension(const std::string& path)
{
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole
    // text.
    std::string name = path.substr(path.find_last_of('/') + 1);
    // A leading dot belongs to the name (".velka" has no extension).
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return Utf8ToUtf16(name);
}

}

std::u16string GetApplicationName()
{
    auto& s = state();
    {
        std::lock_guard lock(s.mutex);
        if (s.name_override)
            return *s.name_override;
    }
    return NameWithoutExtension(ExecutablePath());
}

namespace test {
void SetCommandLine(std::optional<std::u16string> line)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // This frees the text of an earlier replacement, so pointers GetCommandLineW gave out for it
    // end here.
    s.command_line_override = std::move(line);
}

void SetApplicationName(std::optional<std::u16string> name)
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.name_override = std::move(name);
}
}

}

LPCWSTR GetCommandLineW()
{
    auto& s = platform::state();
    std::lock_guard lock(s.mutex);
    if (s.command_line_override)
        return s.command_line_override->c_str();
    if (!s.command_line)
        s.command_line = platform::JoinArguments(platform::ReadArguments());
    return s.command_line->c_str();
}
