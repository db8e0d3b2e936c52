// One step of a module link's start-up script.
#pragma once

#include "platform/Types.h"

enum class ELinkStep : BYTE {
    Config, // the configuration burst (hello, configuration, tail)
    Poll, // the refresh message 0x1003
    ZeroFrames, // three frames of 00 00 00 00
    At, // wait until `atMs` after the script began
};

struct LinkStep {
    ELinkStep kind;
    DWORD atMs { 0 };
};
