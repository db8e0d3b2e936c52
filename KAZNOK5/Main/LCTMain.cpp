// The library's main object, compiled once for its profile.
#include "KAZNOK5/Main/LCTMain.h"

template class CLCTMain<VELKA_BRIDGE_PROFILE>;

// The library's regions lie inside its screen, and the icon ranges its data
// file gives are its layout's.
static_assert(k5::LayoutInside(VELKA_BRIDGE_PROFILE::kSignatureLayout), "a region outside the screen");
static_assert(k5::IconRangesAre(VELKA_BRIDGE_PROFILE::kSignatureLayout, VELKA_BRIDGE_PROFILE::kScreens.IconRanges),
    "an icon range is not the layout's");
