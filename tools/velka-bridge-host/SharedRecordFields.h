// The fields of the records whose layout both K7 generations share
// (CEDLLCommonFiles/KAZNOK7DLL.h), for every family file that passes them.
#pragma once

#include "CEDLLCommonFiles/KAZNOK7DLL.h"
#include "tools/velka-bridge-host/EntryThunk.h"

#include <cstddef>

namespace velka::bridgehost {

// Each table here lists the members of one record, and the RecordFields specialization further
// down hands it to FieldsAre as a template argument. That needs an object with static storage and
// a constant address, which a namespace-scope constexpr array has. The inline keeps it one object
// across all the sources that include this header.
inline constexpr Field kAudioSetupValueInfoFields[] = {
    VELKA_FIELD(AudioSetupValueInfo, SetupValue1),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue2),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue3),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue4),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue5),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue6),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue7),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue8),
    VELKA_FIELD(AudioSetupValueInfo, SetupValue9),
};
inline constexpr Field kAHUExternaltempInfoFields[] = {
    VELKA_FIELD(AHUExternaltempInfo, OutsideTemperature),
    VELKA_FIELD(AHUExternaltempInfo, OutsideTemperatureValid),
};
inline constexpr Field kAHUSetTempInfoFields[] = {
    VELKA_FIELD(AHUSetTempInfo, LeftSetTemperature),
    VELKA_FIELD(AHUSetTempInfo, RightSetTemperature),
    VELKA_FIELD(AHUSetTempInfo, SetTemperatureFlag),
};
inline constexpr Field kAHUModeInfoFields[] = {
    VELKA_FIELD(AHUModeInfo, AHUDisplayMode),
    VELKA_FIELD(AHUModeInfo, AHUDisplayModeFlag),
};
// A member absent from this table is unknown to whatever walks RecordFields<ModuleStatusInfo>, so
// a change to the record needs the same change here.
inline constexpr Field kModuleStatusInfoFields[] = {
    VELKA_FIELD(ModuleStatusInfo, Voltage),
    VELKA_FIELD(ModuleStatusInfo, IlluminationOn),
    VELKA_FIELD(ModuleStatusInfo, IlluminationLevel),
};
inline constexpr Field kModuleIdInfoFields[] = {
    VELKA_FIELD(ModuleIdInfo, MakerIndex),
    VELKA_FIELD(ModuleIdInfo, ProductNumber),
    VELKA_FIELD(ModuleIdInfo, ModuleTypeIndex),
    VELKA_FIELD(ModuleIdInfo, Variant),
    VELKA_FIELD(ModuleIdInfo, VehicleIndex),
    VELKA_FIELD(ModuleIdInfo, VersionText),
    VELKA_FIELD(ModuleIdInfo, SubVersionText),
};

// An explicit specialization has to be declared before the first use that would instantiate
// RecordFields for the same record, so a source that uses these records includes this header
// first.
template <>
struct RecordFields<AudioSetupValueInfo> : FieldsAre<kAudioSetupValueInfoFields> {
};
template <>
struct RecordFields<AHUExternaltempInfo> : FieldsAre<kAHUExternaltempInfoFields> {
};
template <>
struct RecordFields<AHUSetTempInfo> : FieldsAre<kAHUSetTempInfoFields> {
};
template <>
struct RecordFields<AHUModeInfo> : FieldsAre<kAHUModeInfoFields> {
};
template <>
struct RecordFields<ModuleStatusInfo> : FieldsAre<kModuleStatusInfoFields> {
};
// The table and the specialization must name the same record: both are ModuleIdInfo here.
template <>
struct RecordFields<ModuleIdInfo> : FieldsAre<kModuleIdInfoFields> {
};

}
