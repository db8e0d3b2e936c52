// The library's main object, compiled once for its profile.
#include "KAZNOK5/Main/LCTMain.h"

template class CLCTMain<VELKA_BRIDGE_PROFILE>;
