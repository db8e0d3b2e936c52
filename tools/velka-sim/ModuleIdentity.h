// What the simulated module says about itself: version (0x2000), identity
// (0x2009) and status (0x2001).
//
//   0x2000  version  maker  name (6 bytes)
//   0x2009  maker  product  type (u16)  variant  vehicle (u16)  version
//           subversion  00 00
//   0x2001  voltage  00  00  00  illumination on  00  level (u16, 0..1000)
//
// Versions and the voltage are in tenths. The default identity
// (04 01 11 00 41 3D 00 0C: NW, 01, CAN, 'A', K73, 1.2) is one the main
// program accepts.
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "CECommonFiles/Serial/HostMessages.h"
#include "CECommonFiles/Serial/ModuleMessages.h"
#include "CECommonFiles/Util/ParseNumber.h"
#include "platform/Types.h"

#include <string>
#include <string_view>
#include <vector>

namespace velka::sim {

inline constexpr WORD kMsgHostKey = MSG_HOST_KEY;
inline constexpr WORD kMsgHostRefresh = MSG_HOST_REFRESH;
inline constexpr WORD kMsgHostConfig = MSG_HOST_CONFIG;
inline constexpr WORD kMsgHostDownload = 0x100A;
inline constexpr WORD kMsgModuleVersion = MSG_MODULE_VERSION;
inline constexpr WORD kMsgModuleStatus = MSG_MODULE_STATUS;
inline constexpr WORD kMsgModuleId = MSG_MODULE_ID;
inline constexpr WORD kMsgCanBase = kCanMessageBase; // + the 11-bit CAN id

inline constexpr std::size_t kModuleNameLength = 6;
inline constexpr int kIlluminationMax = 1000;

struct ModuleIdentity {
    BYTE maker { 4 }; // NW
    BYTE product { 1 };
    WORD moduleType { 17 }; // CAN
    BYTE variant { 'A' };
    WORD vehicle { 61 }; // K73
    BYTE version { 12 }; // 1.2
    BYTE subversion { 0 }; // a second version some libraries read
    std::string name { "VELKA1" };
    BYTE voltage { 120 }; // 12.0 V
    int illumination { 0 }; // 0 off, else the level 1..1000

    std::vector<BYTE> VersionMessage() const;
    std::vector<BYTE> IdentityMessage() const;
    std::vector<BYTE> StatusMessage() const;
    // The identity as `tables` accept it: a field outside them becomes the
    // last row.
    ModuleIdentity InsideTables(DeviceTableProfile tables) const;

    // One field by name: maker, product, type, variant, vehicle, version,
    // subversion, name, voltage, illumination. False with a reason for an
    // unknown key or a value out of range.
    bool Set(std::string_view key, std::string_view value, std::string& error);
    // "key=value".
    bool Set(std::string_view assignment, std::string& error);
};

// The names of Set's keys, for the usage text.
inline constexpr std::string_view kIdentityKeys = "maker, product, type, variant, vehicle, version, subversion, "
                                                  "name, voltage, illumination";

// A number in decimal, or hex with 0x; false when it is not one or exceeds `max`.
using util::ParseNumber;

}
