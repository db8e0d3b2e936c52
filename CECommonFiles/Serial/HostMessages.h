// Ids of the messages a host sends to the Velka module (little-endian in the
// first two payload bytes of a frame).
#pragma once

#include "platform/Types.h"

inline constexpr WORD MSG_HOST_HELLO = 0x1000;
inline constexpr WORD MSG_HOST_KEY = 0x1001;
inline constexpr WORD MSG_HOST_REFRESH = 0x1003;
inline constexpr WORD MSG_HOST_CONFIG = 0x1009;
