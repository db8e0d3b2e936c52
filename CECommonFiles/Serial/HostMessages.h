// Ids of the messages a host sends to the Velka module (little-endian in the
// first two payload bytes of a frame).
#pragma once

#include "platform/Types.h"

#include <array>

inline constexpr WORD MSG_HOST_HELLO = 0x1000;
inline constexpr WORD MSG_HOST_KEY = 0x1001;
inline constexpr WORD MSG_HOST_REFRESH = 0x1003;
inline constexpr WORD MSG_HOST_CONFIG = 0x1009;
inline constexpr WORD MSG_AUDIO_VARIATION = 0x100A;

// The key message of both families: 01 10 00 00 00 00 00 extra state key,
// state 1 when the argument is 1, the key's low byte.
inline constexpr int kHostKeyMessageBytes = 10;
inline std::array<BYTE, kHostKeyMessageBytes> HostKeyMessage(int key, int state, BYTE extra)
{
    std::array<BYTE, kHostKeyMessageBytes> message {};
    message[0] = static_cast<BYTE>(MSG_HOST_KEY & 0xFF);
    message[1] = static_cast<BYTE>(MSG_HOST_KEY >> 8);
    message[7] = extra;
    message[8] = state == 1 ? 1 : 0;
    message[9] = static_cast<BYTE>(key & 0xFF);
    return message;
}
