// Where a module link hands every message it unframes.
#pragma once

#include "platform/Types.h"

class IK7MessageReceiver {
public:
    // One message: id, the data after the id, and its length (0 or more).
    virtual int OnMessage(WORD id, const BYTE* data, int length) = 0;
    virtual ~IK7MessageReceiver() = default;
};
