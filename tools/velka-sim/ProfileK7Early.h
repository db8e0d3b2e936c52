// The earlier K7 family: one profile per library of EarlyProfile.h.
#pragma once

#include "tools/velka-sim/Profile.h"

#include <span>

namespace velka::sim {

std::span<const Profile* const> K7EarlyProfiles();

}
