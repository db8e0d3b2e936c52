// One entry of the download's message queue ("DNLD_MSG_Q").
//
//   E3 progress  [0] E3 | [1] index | [2] percent 0-100             Length 3
//   E4 status    [0] E4 | [1] index | [2..] UTF-16 text, zero-ended  Length 288
//   E5 stop      [0] E5 (the dialog ends its poll; nobody sends it)
//
// A status text of up to 142 characters keeps its terminating zero; a longer
// one is cut to its first 143 characters without one, so a reader stops at
// the end of the entry.
#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <string>

inline constexpr BYTE kDownloadProgress = 0xE3;
inline constexpr BYTE kDownloadStatus = 0xE4;
inline constexpr BYTE kDownloadStop = 0xE5;

struct DownloadMessage {
    static constexpr int kSize = 288;
    static constexpr int kTextOffset = 2;
    static constexpr int kTextUnits = (kSize - kTextOffset) / 2; // 143

    BYTE Data[kSize];
    DWORD Length;
};
static_assert(DownloadMessage::kTextUnits == 143);

// One entry as the service dialog reads it. The text stops at its zero or
// at the end of the entry, whichever comes first; a short entry gives kind 0.
struct DecodedDownloadMessage {
    BYTE kind { 0 };
    BYTE percent { 0 }; // progress
    std::u16string text; // status
};
DecodedDownloadMessage DecodeDownloadMessage(const BYTE* message, DWORD length);
