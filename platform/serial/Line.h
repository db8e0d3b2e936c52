// What the serial port and the pseudo-terminal share about the line: the
// termios speed codes and their baud rates, the bits a byte takes, and a
// deadline as a poll(2) time-out.
#pragma once

#include "platform/Types.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <optional>
#include <termios.h>

namespace platform::line {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBitsPerByte = 10; // start, 8 data, stop

struct SpeedEntry {
    speed_t code;
    DWORD baud;
};
inline constexpr SpeedEntry kSpeeds[] = { { B50, 50 }, { B75, 75 }, { B110, 110 }, { B134, 134 }, { B150, 150 },
    { B200, 200 }, { B300, 300 }, { B600, 600 }, { B1200, 1200 }, { B1800, 1800 }, { B2400, 2400 }, { B4800, 4800 },
    { B9600, 9600 }, { B19200, 19200 }, { B38400, 38400 }, { B57600, 57600 }, { B115200, 115200 }, { B230400, 230400 },
    { B460800, 460800 }, { B500000, 500000 }, { B576000, 576000 }, { B921600, 921600 }, { B1000000, 1000000 },
    { B1152000, 1152000 }, { B1500000, 1500000 }, { B2000000, 2000000 }, { B2500000, 2500000 }, { B3000000, 3000000 },
    { B3500000, 3500000 }, { B4000000, 4000000 } };

inline std::optional<speed_t> SpeedCode(DWORD baud)
{
    for (auto& entry : kSpeeds)
        if (entry.baud == baud)
            return entry.code;
    return std::nullopt;
}

inline DWORD SpeedBaud(speed_t code)
{
    for (auto& entry : kSpeeds)
        if (entry.code == code)
            return entry.baud;
    return 0;
}

// Rounded up: a poll that ended short of the deadline would only be asked
// again at once, over and over until the deadline passed.
inline int PollTimeout(Clock::time_point deadline, Clock::time_point now)
{
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

inline int PollTimeout(Clock::time_point deadline) { return PollTimeout(deadline, Clock::now()); }

}
