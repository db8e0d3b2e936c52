// Told on a link's serial thread each time its port has opened, so a sender
// that sleeps while the port is away goes on.
#pragma once

class IPortOpenedListener {
public:
    virtual ~IPortOpenedListener() = default;
    virtual void OnPortOpened() = 0;
};
