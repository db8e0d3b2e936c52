// The earlier libraries as profiles of one main object and one display
// database (EarlyDecoding, built in each library's own source): every
// difference between them is here. KAZNOYFS's profile is its own
// (KAZNOYFS/Main/YFSProfile.h); its column is kept here for comparison.
//
//                 KAZNOHGGRD          KAZNOK7               KAZNOYFS
//   vehicle       5G Grandeur         K7                    YF Sonata (6CD)
//   vehicle rows  25                  27                    27 (K7's tables)
//   exports       KAZNOK7_            KAZNOK7_              KAZNOYFS_
//   table         HGGRDCallbackTable  K7EarlyCallbackTable  YFSCallbackTable
//   entries       21                  19                    16 (no climate)
//   state         library-wide        per database          per database
//   identity      library-wide        library-wide          the object's own
//   trace tag     SB_K7_MAIN          SB_K7_MAIN            SB_YFS_MAIN
//   start-up      200 ms, config,     200 ms, burst,        burst, 2000 ms,
//                 3000 ms, 4 x        2000 ms, 4 x          4 x (burst,
//                 (config, refresh,   (burst, refresh,      refresh, 100 ms);
//                 100 ms)             100 ms)               queues sized
//   (keep-alive: config, or burst: hello and config, every 5000 ms)
//
//   decoding      KAZNOHGGRD          KAZNOK7               KAZNOYFS
//   source        0x310A, flags of    0x3006, flags of      0x3006, 0x10 of
//                 byte 1, option      byte 2, Bluetooth     byte 2 only, mode
//                 bit 2 of byte 2     nibbles, bit 6        as it came, bit 6
//   0x2003        accepted, ignored   key                   key
//   0x2009        8 bytes             8 bytes               9 (second version;
//                                                           maker not info)
//   0x2001        level scaled        level scaled          level as it came
//   keys          0x3051, 0x306B,     -                     -
//                 0x363D
//   clock 0x3029  hour and minute     flag                  flag, text, mode
//   radio         0x3107 preset,      0x3107 band and       as KAZNOK7, no
//                 0x3114 band/freq    frequency             third state
//   climate       0x3131, 0x3132,     0x3131 (flag), 0x3132 -
//                 0x316A (mode)
//   outside       raw / 2 - 41        byte 2 behind 0xFF    -40..85 table
//   play time     "%02X:%02X"         "%02X%02X"            "%02X%02X"
//   texts         attributes kept     kept for the next     as KAZNOK7
//                                     frame if unheard
//
//   records       KAZNOHGGRD          KAZNOK7               KAZNOYFS
//   iPod playing  byte 5 0x10         byte 5 0x08           byte 5 0x08
//   modes 1, 2    iPod 1 1, USB 2 1,  as KAZNOHGGRD         iPod, USB and
//                 media 2 1 (disc                           media 1 2
//                 1 1)
//   radio bands   4 is 1, 2, 3        1, 2, 3               1, 2, 3
#pragma once

#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"
#include "KAZNOK7/Main/Early/EarlyDisplayDB.h"
#include "KAZNOK7/Main/Early/EarlySerial.h"

#include <array>

namespace early {

struct HGGRDLinkProfile : LinkProfile {
    static constexpr DWORD kStartupDelayMs = 200;
    static constexpr auto kStartupScript = BurstThenPairs<4, false, true>(3000, 100);
};

struct K7LinkProfile : LinkProfile {
    static constexpr const char* kBadFrameTrace = "RX_RECEIVED_INVALID_CRC\r\n";
    static constexpr const char* kOverflowTrace = "RX_RECEIVED_INVALID_PACKET\r\n";
    static constexpr std::span<const BYTE> kHello { kHelloBytes };
    static constexpr DWORD kStartupDelayMs = 200;
    static constexpr auto kStartupScript = BurstThenPairs<4, false, true>(2000, 100);
};

}

extern template class CModuleLink<early::HGGRDLinkProfile>;
extern template class CModuleLink<early::K7LinkProfile>;

namespace early {

using CHGGRDSerial = CEarlySerial<HGGRDLinkProfile, kProfileHGGRD>;
using CK7Serial = CEarlySerial<K7LinkProfile, kProfileK7>;

struct HGGRDProfile {
    static constexpr const char* kLibraryName = "KAZNOHGGRD";
    static constexpr const char* kVehicle = "5G Grandeur";
    static constexpr const char* kSummary = "5G Grandeur, earlier (25 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileHGGRD;
    static constexpr const char* kTag = "SB_K7_MAIN";
    static constexpr const char* kPrefix = "KAZNOK7";
    using Link = HGGRDLinkProfile;
    using Serial = CHGGRDSerial;
    using Table = hg::HGGRDCallbackTable;
    using AudioNormal = AudioNormalInfo;
    using ClockSetting = hg::AudioClockSettingInfo;
    using MediaPlay = hg::AudioMediaPlayInfo;
    using Strings = hg::AudioStringData;
    using AHUStatus = hg::AHUStatusInfo;
    using ExternalTemp = ::AHUExternaltempInfo;
    using ModuleStatus = ::ModuleStatusInfo;
    static constexpr bool kSharedState = true;
    static constexpr bool kOwnIdentityRecord = false;
    static constexpr bool kIlluminationAsItCame = false;
    static constexpr int DisplayState::*kPopupOption = &DisplayState::popupOption;
    static constexpr int kIpodPlaying = 0x10;
    static constexpr PlayModes kIpodModes { 1, 1 };
    static constexpr PlayModes kUsbModes { 2, 1 };
    static constexpr PlayModes kMediaModes { 2, 1 };
    static constexpr PlayModes kMediaDiscModes { 1, 1 };
    static constexpr std::array<int, 5> kRadioBands { 0, 0, 2, 3, 1 };
    static const EarlyDecoding kDecoding;
};

struct K7Profile {
    static constexpr const char* kLibraryName = "KAZNOK7";
    static constexpr const char* kVehicle = "K7";
    static constexpr const char* kSummary = "K7, earlier (27 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileK7;
    static constexpr const char* kTag = "SB_K7_MAIN";
    static constexpr const char* kPrefix = "KAZNOK7";
    using Link = K7LinkProfile;
    using Serial = CK7Serial;
    using Table = k7::K7EarlyCallbackTable;
    using AudioNormal = AudioNormalInfo;
    using ClockSetting = k7::AudioClockSettingInfo;
    using MediaPlay = AudioMediaPlayInfo;
    using Strings = AudioStringData;
    using AHUStatus = AHUStatusInfo;
    using ExternalTemp = ::AHUExternaltempInfo;
    using ModuleStatus = ::ModuleStatusInfo;
    static constexpr bool kSharedState = false;
    static constexpr bool kOwnIdentityRecord = false;
    static constexpr bool kIlluminationAsItCame = false;
    static constexpr int DisplayState::*kPopupOption = &DisplayState::sourceBit6;
    static constexpr int kIpodPlaying = 0x08;
    static constexpr PlayModes kIpodModes { 1, 1 };
    static constexpr PlayModes kUsbModes { 2, 1 };
    static constexpr PlayModes kMediaModes { 2, 1 };
    static constexpr PlayModes kMediaDiscModes { 1, 1 };
    static constexpr std::array<int, 5> kRadioBands { 0, 1, 2, 3, 0 };
    static const EarlyDecoding kDecoding;
};

}
