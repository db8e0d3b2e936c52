// One entry of the Zaziziv transmit queue: the message (id little-endian,
// then its data) and the bytes used.
#pragma once

#include "platform/Types.h"

struct LinkMessage {
    BYTE Data[74];
    int Length;
};

static_assert(sizeof(LinkMessage::Data) == 74);
