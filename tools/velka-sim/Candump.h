// candump log lines, the format can-utils' candump -l writes and canplayer
// replays:
//
//   (1436509052.249713) can0 123#DEADBEEF      -> id 0x123, DE AD BE EF 00 00 00 00
//   (1436509052.250000) can0 531#7F.00.00      -> id 0x531, 7F 00 00 00 00 00 00 00
//   # anything not starting with '('          -> a comment
//
// Skipped, with a reason: extended ids (8 hex digits), ids above 0x7FF,
// remote frames (123#R), CAN FD frames (123##1...), error frames, more than
// 8 data bytes and bad hex. The module forwards 8 data bytes whatever the
// frame's length, so shorter data is padded with 00.
#pragma once

#include "platform/Types.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

inline constexpr int kCanDataBytes = 8;
inline constexpr WORD kMaxStandardId = 0x7FF;

struct CandumpFrame {
    std::int64_t timeUs { 0 }; // the log's time stamp in microseconds
    WORD id { 0 };
    BYTE length { 0 }; // data bytes in the log, before padding
    std::array<BYTE, kCanDataBytes> data {};
};

enum class CandumpLine {
    Frame, // `frame` is filled
    Comment, // nothing to do
    Skipped, // `reason` says why
};

CandumpLine ParseCandumpLine(std::string_view line, CandumpFrame& frame, std::string& reason);

// "531#7F00000000000000" (the id#data part alone), as a scenario's `can`
// line writes it. False with a reason when it is not a standard data frame.
bool ParseCanFrameText(std::string_view text, CandumpFrame& frame, std::string& reason);

struct CandumpLog {
    std::vector<CandumpFrame> frames;
    std::vector<std::string> warnings; // "file:line: reason" of each skipped line
};

// Parses a whole log; `name` prefixes the warnings.
CandumpLog ParseCandump(std::string_view text, const std::string& name);

}
