// The module's messages framed as on the wire, for the receive benchmarks of
// both K7 generations: 256 KiB of a mix, Korean names included.
#pragma once

#include "tests/support/WireFrame.h"

#include <vector>

namespace velka::bench {

inline std::vector<BYTE> ModuleTraffic()
{
    using velka::test::FrameMessage;
    const std::vector<BYTE> messages[] = {
        FrameMessage(0x2000, { 25, 4, 0xB0, 0xA1, 0xB3, 0xAA, 'K', '7' }),
        FrameMessage(0x2001, { 124, 0, 3, 0, 1, 0, 0xF4, 0x01 }),
        FrameMessage(0x2003, { 2, 0x7E, 1, 0x7D, 9 }),
        FrameMessage(0x2009, { 4, 1, 17, 0, 'A', 57, 0, 25 }),
        FrameMessage(0x3531, { 0x7E, 0, 0, 0, 0, 0, 0, 0 }),
    };
    std::vector<BYTE> all;
    while (all.size() < 256 * 1024)
        for (const auto& m : messages)
            all.insert(all.end(), m.begin(), m.end());
    return all;
}

}
