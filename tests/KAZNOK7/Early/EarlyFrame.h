// A message of the earlier libraries as one CAN frame carries it: eight
// bytes, zero but for the given (offset, value) pairs.
#pragma once

#include "platform/Types.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace velka::test {

inline std::vector<BYTE> EarlyFrame(std::initializer_list<std::pair<int, BYTE>> bytes)
{
    std::vector<BYTE> frame(8, 0);
    for (const auto& [at, value] : bytes)
        frame[at] = value;
    return frame;
}

}
