// KAZNOYFS (YF Sonata 6CD) as a profile of the earlier K7 libraries' main
// object and display database; how it differs from the other two is tabled
// in KAZNOK7/Main/Early/EarlyProfile.h. Its link says hello before every
// configuration and sizes the driver's queues, without a start-up delay.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"
#include "KAZNOK7/Main/Early/EarlyDisplayDB.h"
#include "KAZNOK7/Main/Early/EarlySerial.h"

#include <array>

namespace early {

struct YFSLinkProfile : LinkProfile {
    static constexpr SerialRevision kPortRevision { EOpenRevision::QueueSize };
    static constexpr std::span<const BYTE> kHello { kHelloBytes };
    static constexpr auto kStartupScript = BurstThenPairs<4, false, true>(2000, 100);
};

}

extern template class CModuleLink<early::YFSLinkProfile>;

namespace early {

using CYFSonataSerial = CEarlySerial<YFSLinkProfile, kProfileK7>;

struct YFSProfile {
    static constexpr const char* kLibraryName = "KAZNOYFS";
    static constexpr const char* kVehicle = "YF Sonata";
    static constexpr const char* kSummary = "YF Sonata 6CD (27 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileK7;
    static constexpr const char* kTag = "SB_YFS_MAIN";
    static constexpr const char* kPrefix = "KAZNOYFS";
    using Link = YFSLinkProfile;
    using Serial = CYFSonataSerial;
    using Table = yfs::YFSCallbackTable;
    using AudioNormal = yfs::AudioNormalInfo;
    using ClockSetting = yfs::AudioClockSettingInfo;
    using MediaPlay = AudioMediaPlayInfo;
    using Strings = AudioStringData;
    using AHUStatus = AHUStatusInfo; // not handed out
    using ExternalTemp = yfs::AHUExternaltempInfo;
    using ModuleStatus = yfs::ModuleStatusInfo;
    static constexpr bool kSharedState = false;
    // A host may keep the identity's pointer until Remove: each object has
    // its own, or two modules would show each other's.
    static constexpr bool kOwnIdentityRecord = true;
    // The level came as the wire had it: scaled when filled, 255 when dark.
    static constexpr bool kIlluminationAsItCame = true;
    static constexpr int DisplayState::*kPopupOption = nullptr; // its record has none
    static constexpr int kIpodPlaying = 0x08;
    static constexpr PlayModes kIpodModes { 1, 2 };
    static constexpr PlayModes kUsbModes { 1, 2 };
    static constexpr PlayModes kMediaModes { 1, 2 };
    static constexpr PlayModes kMediaDiscModes { 1, 2 };
    static constexpr std::array<int, 5> kRadioBands { 0, 1, 2, 3, 0 };
    static const EarlyDecoding kDecoding;
};

}
