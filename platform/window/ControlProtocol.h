// Lines of the display control socket. One command a line, words separated by
// blanks, "\n" or "\r\n" at the end:
//
//   touch 720 32               press and release at screen (720, 32)
//   touch 720 32 --hold 3000   the same, released 3000 ms later
//   press 150 160              press only
//   release                    release where the last press went
//   list                       one "window ..." line per visible window, then
//                              "ok sdl" (an SDL window shows the screen),
//                              "ok opening" (it has not shown the main
//                              window yet) or "ok headless"; the socket
//                              comes after SDL's open, so nothing answers
//                              while the display opens
//   snapshot                   compose and write velka-<pid>-<n>.png
//   snapshot shots/a.png       ... to this file ($VELKA_SNAPSHOT if relative)
//   snapshot "my shots/a.png"  a word with blanks in double quotes (\" and \\ inside)
//
// Every command is answered by lines ending with "ok ..." or "error ...".
// A line longer than kMaxControlLine bytes closes the connection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::display {

inline constexpr std::size_t kMaxControlLine = 256;
inline constexpr int kMaxHoldMs = 60000;

struct ControlCommand {
    enum class Kind { Touch, Press, Release, List, Snapshot };
    Kind kind { Kind::List };
    int x { 0 };
    int y { 0 };
    int hold_ms { 0 };
    std::string file; // snapshot only; empty picks a name
};

// False with a short reason in `error` for an unknown command, a bad number,
// a point off the screen or a bad path.
bool ParseControlLine(std::string_view line, ControlCommand* command, std::string* error);

// The line that carries these words, each quoted where it has to be.
std::string ControlLine(const std::vector<std::string>& words);

// Cuts a byte stream into lines.
class ControlLineReader {
public:
    enum class Result { Line, NeedMore, TooLong };
    void Feed(const char* data, std::size_t size) { m_buffer.append(data, size); }
    // The next complete line without its end, or TooLong once the line being
    // read passed kMaxControlLine (the connection is then to be closed).
    Result Next(std::string* line);

private:
    std::string m_buffer;
};

}
