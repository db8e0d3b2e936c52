// What differs between the two libraries built from this code, fixed at
// compile time. Code asks `if constexpr (Profile::kHasCan009)`; no #ifdef.
//
//                      KAZNOK72013      KAZNOHGGRD2013
//   vehicle rows       62               58   (28 makers in both)
//   CAN 0x009          ignored          decoded (Can009Seen)
//   CAN 0x016          b0&0x11, b1.4 -> sub-item 1   no such case
//   CAN 0x028          low nibble       also the high nibble (SoundModeHigh)
//   CAN 0x114          text kept        frequency text from b7
//   CAN 0x134          flag = b0 != 0   flag = b0 == 3
//   AudioNormalInfo    2253 bytes       2261 bytes
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CEDLLCommonFiles/KAZNOK7DLL.h"

struct K7Profile2013 {
    static constexpr const char* kLibraryName = "KAZNOK72013";
    static constexpr const char* kSummary = "K7 2013, the main program's library (62 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileK72013;
    static constexpr bool kHasCan009 = false;
    static constexpr bool kSetupSubItemShortcut = true;
    static constexpr bool kHasSoundNibbleHigh = false;
    static constexpr bool kFrequencyFromCan114 = false;
    static constexpr bool kCan134OnlyThree = false;
    using AudioNormal = AudioNormalInfoLayout<false>::type;
};

struct HGGRDProfile2013 {
    static constexpr const char* kLibraryName = "KAZNOHGGRD2013";
    static constexpr const char* kSummary = "5G Grandeur 2013 (58 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileHGGRD2013;
    static constexpr bool kHasCan009 = true;
    static constexpr bool kSetupSubItemShortcut = false;
    static constexpr bool kHasSoundNibbleHigh = true;
    static constexpr bool kFrequencyFromCan114 = true;
    static constexpr bool kCan134OnlyThree = true;
    using AudioNormal = AudioNormalInfoLayout<true>::type;
};

static_assert(sizeof(K7Profile2013::AudioNormal) == 2253);
static_assert(sizeof(HGGRDProfile2013::AudioNormal) == 2261);
