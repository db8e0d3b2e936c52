// The SM family: KAZNORSM2013 and KAZNORSM. Their modules are the same; the
// libraries differ only in how they decode the display texts.
#pragma once

#include "tools/velka-sim/Profile.h"

namespace velka::sim {

const Profile& RSM2013Profile();
const Profile& RSMProfile();

}
