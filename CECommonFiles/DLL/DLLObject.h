// Abstract base of a bridge library's main object, as the object manager
// and the exports see it.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "platform/Types.h"

class IDLLObject {
public:
    IDLLObject() = default;
    IDLLObject(const IDLLObject&) = delete;
    IDLLObject& operator=(const IDLLObject&) = delete;

    // Non-zero when the object runs; the config block is copied.
    virtual BOOL Init(int port, int baud, const DeviceConfig* config) = 0;
    // Stops the object's threads and waits for them; TRUE.
    virtual BOOL Deinit() = 0;
    virtual ~IDLLObject() = default;

    // TRUE on a thread that runs the object's callbacks: Init and Remove from
    // there would wait for the very thread that asks.
    virtual BOOL IsOwnThread() const { return FALSE; }
};
