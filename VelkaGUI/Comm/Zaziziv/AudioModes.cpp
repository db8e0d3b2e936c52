#include "VelkaGUI/Comm/Zaziziv/AudioModes.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr int kKnownModes[] = {
    4, 16, 20, 36, 44, 28, 40, 48, 52, 32, 88, // sources
    64, 68, 72, 76, 80, 92, 100, 108, 112, 116, 120, 124, // menus
    172, // no source
};

}

int IsKnownAudioMode(int mode)
{
    return std::find(std::begin(kKnownModes), std::end(kKnownModes), mode) != std::end(kKnownModes) ? 1 : 0;
}
