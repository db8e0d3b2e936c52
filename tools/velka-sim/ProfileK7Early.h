// The earlier K7 family: one profile per library of VELKA_K7EARLY_PROFILES.
#pragma once

#include "tools/velka-sim/Profile.h"

#include <span>

namespace velka::sim {

std::span<const Profile* const> K7EarlyProfiles();

}
