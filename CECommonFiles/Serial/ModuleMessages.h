// Ids of the messages the Velka module sends a host (little-endian in the
// first two payload bytes of a frame), and the reads every family shares.
// Data bytes count from the first byte after the id; versions and volts are
// in tenths.
//
//   0x2000 version    0 version | 1 maker (K5, SM: a byte kept) | 2.. name (CP949)
//   0x2001 status     0 volts | 1..5 flags | 6..7 light level (u16, 0..1000)
//   0x2003 key        the key bytes (3 or 5)
//   0x2004 subversion 0 second version                          (K5 layout B)
//   0x2009 identity   0 maker | 1 product | 2..3 module type (u16) | 4 variant
//                     | 5..6 vehicle (u16) | 7 version | 8 second version
//   0x200E display code                                         (two K5 builds)
//   0x2016 422 text, 0x2017 picture segment                     (K7 2013)
//   0x3000 + n        CAN frame n of the head unit, forwarded
//   0x6000 screen segment                                       (K5)
#pragma once

#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "platform/Types.h"

#include <optional>
#include <span>
#include <string>

inline constexpr WORD MSG_MODULE_VERSION = 0x2000;
inline constexpr WORD MSG_MODULE_STATUS = 0x2001;
inline constexpr WORD MSG_MODULE_KEY = 0x2003;
inline constexpr WORD MSG_MODULE_SUBVERSION = 0x2004;
inline constexpr WORD MSG_MODULE_ID = 0x2009;
inline constexpr WORD MSG_MODULE_DISPLAY_CODE = 0x200E;
inline constexpr WORD MSG_TEXT_422 = 0x2016;
inline constexpr WORD MSG_PICTURE_SEGMENT = 0x2017;
inline constexpr WORD kCanMessageBase = 0x3000; // plus the 11-bit CAN identifier
inline constexpr WORD MSG_MODULE_SCREEN = 0x6000;

// The fields of a 0x2009 message. The second version is there when the
// message carries a ninth byte.
struct ModuleIdFields {
    BYTE maker { 0 };
    BYTE product { 0 };
    WORD moduleType { 0 };
    BYTE variant { 0 };
    WORD vehicle { 0 };
    BYTE version { 0 };
    std::optional<BYTE> secondVersion;
};

// Data bytes of an identity without its second version.
inline constexpr int kModuleIdentityBytes = 8;

// The identity in `payload` (the data bytes of a 0x2009), when it holds
// eight bytes and its maker, module type and vehicle are inside `tables`;
// nothing otherwise.
std::optional<ModuleIdFields> ReadModuleIdentity(std::span<const BYTE> payload, DeviceTableProfile tables);

// A count of tenths as the module's version texts show it, "%.1f" of
// tenths / 10: 25 -> "2.5", 0 -> "0.0". Into a field as FormatTextTo
// writes one: the units written, -1 when cut.
int FormatTenths(char16_t* text, int capacity, BYTE tenths);
std::u16string TenthsText(BYTE tenths);

inline constexpr int kModuleVersionBytes = 8;

// The name of a 0x2000 message (data bytes 2..7, at most six bytes, whatever
// follows them) and its version as tenths.
void ReadModuleVersion(const BYTE* data, char16_t* name, char16_t* version, int capacity);

// The light level of 0x2001 (bytes 6..7, low byte first) as the hosts see
// it: bounded to 0..1000, scaled to 0..254.
int IlluminationLevelOf(const BYTE* data);
int ScaleIlluminationLevel(int level);
