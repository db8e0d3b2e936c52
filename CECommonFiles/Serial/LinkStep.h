// One step of a module link's start-up script.
#pragma once

#include "platform/Types.h"

#include <array>

enum class ELinkStep : BYTE {
    Config, // the configuration burst (hello, configuration, tail)
    Poll, // the refresh message 0x1003
    ZeroFrames, // three frames of 00 00 00 00
    At, // wait until `atMs` after the script began
};

struct LinkStep {
    ELinkStep kind { ELinkStep::Config };
    DWORD atMs { 0 };
};

// The usual script: [zero frames,] a burst, then from `firstMs` on `Pairs`
// times (burst, refresh) `gapMs` apart, [with the pause after the last too].
template <int Pairs, bool ZeroFrames = false, bool PauseAfterLast = false>
constexpr auto BurstThenPairs(DWORD firstMs, DWORD gapMs)
{
    constexpr int kSteps = (ZeroFrames ? 1 : 0) + 2 + 3 * Pairs - (PauseAfterLast ? 0 : 1);
    std::array<LinkStep, kSteps> steps {};
    int at = 0;
    if constexpr (ZeroFrames)
        steps[at++] = { ELinkStep::ZeroFrames };
    steps[at++] = { ELinkStep::Config };
    steps[at++] = { ELinkStep::At, firstMs };
    for (int pair = 0; pair < Pairs; ++pair) {
        steps[at++] = { ELinkStep::Config };
        steps[at++] = { ELinkStep::Poll };
        if (PauseAfterLast || pair + 1 < Pairs)
            steps[at++] = { ELinkStep::At, firstMs + static_cast<DWORD>(pair + 1) * gapMs };
    }
    return steps;
}
