// The SM family: one profile per library of SMProfile.h. Their modules are
// the same; the libraries differ only in how they decode the display texts.
#pragma once

#include "tools/velka-sim/Profile.h"

#include <span>

namespace velka::sim {

std::span<const Profile* const> SMProfiles();

}
