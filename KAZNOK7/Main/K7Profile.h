// What differs between the two libraries built from this code, fixed at
// compile time. Code asks `if constexpr (Profile::kHasCan009)`; no #ifdef.
//
//                      KAZNOK72013      KAZNOHGGRD2013
//   vehicle rows       62               58   (28 makers in both)
//   CAN 0x009          ignored          decoded
//   AudioNormalInfo    2253 bytes       2261 bytes
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CEDLLCommonFiles/KAZNOK7DLL.h"

struct K7Profile2013 {
    static constexpr const char* kLibraryName = "KAZNOK72013";
    static constexpr DeviceTableProfile kTables = kProfileK72013;
    static constexpr bool kHasCan009 = false;
    using AudioNormal = AudioNormalInfoLayout<false>::type;
};

struct HGGRDProfile2013 {
    static constexpr const char* kLibraryName = "KAZNOHGGRD2013";
    static constexpr DeviceTableProfile kTables = kProfileHGGRD2013;
    static constexpr bool kHasCan009 = true;
    using AudioNormal = AudioNormalInfoLayout<true>::type;
};

static_assert(sizeof(K7Profile2013::AudioNormal) == 2253);
static_assert(sizeof(HGGRDProfile2013::AudioNormal) == 2261);
