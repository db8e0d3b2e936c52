// The K7 2013 family: KAZNOK72013 (the main program's) and KAZNOHGGRD2013
// (5G Grandeur, 58 vehicles). They differ only in the vehicle table.
#pragma once

#include "tools/velka-sim/Profile.h"

namespace velka::sim {

const Profile& K72013Profile();
const Profile& HGGRD2013Profile();

}
