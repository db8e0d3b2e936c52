// The start-up sequence a link runs once per opening of its port.
#pragma once

class IStartupRunner {
public:
    virtual int RunStartupSequence() = 0;
    virtual ~IStartupRunner() = default;
};
