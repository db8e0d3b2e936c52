// Key lines from standard input, read on a thread of their own so that the
// main loop can also watch the stop flag that a signal sets.
//
//   0x15          key 0x15, state 1, extra 0
//   21 0          key 21 released
//   0x15 1 7      with the extra byte 7
//   0x115         refused: KEY is 0..255, STATE 0 or 1, EXTRA 0..255
//   # comment     (blank lines and comments are skipped)
#pragma once

#include "platform/Types.h"

#include <chrono>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velka::bridgehost {

struct KeyPress {
    int key { 0 };
    int state { 1 };
    BYTE extra { 0 };
};

// False with `error` for a bad line; true with no key for a blank or comment.
bool ParseKeyLine(std::string_view line, std::optional<KeyPress>& key, std::string& error);

class KeyReader {
public:
    explicit KeyReader(std::istream& in);
    // A reader still blocked in the input is left to end with the process.
    ~KeyReader();
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    // The next line, waiting at most `timeout`; none on time-out or when
    // the input has ended (Ended() then says which).
    std::optional<std::string> Next(std::chrono::milliseconds timeout);
    bool Ended() const;

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared; // also held by the reading thread
};

}
