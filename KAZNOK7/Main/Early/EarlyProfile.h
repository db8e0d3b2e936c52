// The three earlier libraries as profiles of one main object: which
// database, link, callback table and records each has.
//
//                 KAZNOHGGRD          KAZNOK7               KAZNOYFS
//   vehicle       5G Grandeur         K7                    YF Sonata (6CD)
//   vehicle rows  25                  27                    27 (K7's tables)
//   exports       KAZNOK7_            KAZNOK7_              KAZNOYFS_
//   table         HGGRDCallbackTable  K7EarlyCallbackTable  YFSCallbackTable
//   entries       21                  19                    16
//   state         library-wide        per database          per database
//   identity      library-wide        library-wide          the object's own
//   trace tag     SB_K7_MAIN          SB_K7_MAIN            SB_YFS_MAIN
#pragma once

#include "CEDLLCommonFiles/KAZNOK7EarlyDLL.h"
#include "KAZNOK7/Main/Early/EarlyDisplayState.h"
#include "KAZNOK7/Main/Early/EarlySerial.h"

namespace early {

struct HGGRDProfile {
    static constexpr ELibrary kLibrary = ELibrary::HGGRD;
    static constexpr const char* kLibraryName = "KAZNOHGGRD";
    static constexpr const char* kVehicle = "5G Grandeur";
    static constexpr const char* kSummary = "5G Grandeur, earlier (25 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileHGGRD;
    static constexpr const char* kTag = "SB_K7_MAIN";
    static constexpr const char* kPrefix = "KAZNOK7";
    using Serial = CHGGRDSerial;
    using Table = hg::HGGRDCallbackTable;
    using AudioNormal = AudioNormalInfo;
    using ClockSetting = hg::AudioClockSettingInfo;
    using MediaPlay = hg::AudioMediaPlayInfo;
    using Strings = hg::AudioStringData;
    using AHUStatus = hg::AHUStatusInfo;
    using ExternalTemp = ::AHUExternaltempInfo;
    using ModuleStatus = ::ModuleStatusInfo;
    static constexpr bool kOwnIdentityRecord = false;
};

struct K7Profile {
    static constexpr ELibrary kLibrary = ELibrary::K7;
    static constexpr const char* kLibraryName = "KAZNOK7";
    static constexpr const char* kVehicle = "K7";
    static constexpr const char* kSummary = "K7, earlier (27 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileK7;
    static constexpr const char* kTag = "SB_K7_MAIN";
    static constexpr const char* kPrefix = "KAZNOK7";
    using Serial = CK7Serial;
    using Table = k7::K7EarlyCallbackTable;
    using AudioNormal = AudioNormalInfo;
    using ClockSetting = k7::AudioClockSettingInfo;
    using MediaPlay = AudioMediaPlayInfo;
    using Strings = AudioStringData;
    using AHUStatus = AHUStatusInfo;
    using ExternalTemp = ::AHUExternaltempInfo;
    using ModuleStatus = ::ModuleStatusInfo;
    static constexpr bool kOwnIdentityRecord = false;
};

struct YFSProfile {
    static constexpr ELibrary kLibrary = ELibrary::YFS;
    static constexpr const char* kLibraryName = "KAZNOYFS";
    static constexpr const char* kVehicle = "YF Sonata";
    static constexpr const char* kSummary = "YF Sonata 6CD (27 vehicles)";
    static constexpr DeviceTableProfile kTables = kProfileK7;
    static constexpr const char* kTag = "SB_YFS_MAIN";
    static constexpr const char* kPrefix = "KAZNOYFS";
    using Serial = CYFSonataSerial;
    using Table = yfs::YFSCallbackTable;
    using AudioNormal = yfs::AudioNormalInfo;
    using ClockSetting = yfs::AudioClockSettingInfo;
    using MediaPlay = AudioMediaPlayInfo;
    using Strings = AudioStringData;
    using AHUStatus = AHUStatusInfo; // not handed out
    using ExternalTemp = yfs::AHUExternaltempInfo;
    using ModuleStatus = yfs::ModuleStatusInfo;
    // A host may keep the identity's pointer until Remove: each object has
    // its own, or two modules would show each other's.
    static constexpr bool kOwnIdentityRecord = true;
};

}

// Every profile, for the tools and tests that run one case per library.
#define VELKA_K7EARLY_PROFILES(X)                                                                                      \
    X(::early::HGGRDProfile)                                                                                           \
    X(::early::K7Profile)                                                                                              \
    X(::early::YFSProfile)
