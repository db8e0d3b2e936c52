// The Zaziziv module that VelkaGUI talks to itself.
#pragma once

#include "tools/velka-sim/Profile.h"

namespace velka::sim {

const Profile& VelkaGUIProfile();

}
