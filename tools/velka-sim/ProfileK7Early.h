// The earlier K7 family: KAZNOHGGRD (5G Grandeur), KAZNOK7 (K7) and
// KAZNOYFS (YF Sonata 6CD).
#pragma once

#include "tools/velka-sim/Profile.h"

#include <span>

namespace velka::sim {

std::span<const Profile* const> K7EarlyProfiles();

}
