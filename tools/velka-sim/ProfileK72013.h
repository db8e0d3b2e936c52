// The K7 2013 family: one profile per library of K7Profile.h, the main
// program's first. They differ only in the vehicle table.
#pragma once

#include "tools/velka-sim/Profile.h"

#include <span>

namespace velka::sim {

std::span<const Profile* const> K72013Profiles();

}
