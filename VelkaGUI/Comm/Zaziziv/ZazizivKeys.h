// The key codes VelkaGUI sends in MSG_HOST_KEY (01 10 code), with the label
// the head unit prints on each key. Release, sent when any touch ends, is 0x40.
#pragma once

#include "platform/Types.h"

#include <string_view>

struct ZazizivKey {
    BYTE code;
    std::string_view name;
};

inline constexpr BYTE kZazizivKeyRelease = 0x40;

inline constexpr ZazizivKey kZazizivKeys[] = {
    { 0x40, "release" },
    { 0x41, "POWER" },
    { 0x43, "FM" },
    { 0x44, "AM" },
    { 0x48, "CD" },
    { 0x4A, "AUX" },
    { 0x4D, "SEEK up" },
    { 0x4E, "TRACK down" },
    { 0x4F, "FOLDER up" },
    { 0x50, "FOLDER down" },
    { 0x52, "BSM" },
    { 0x54, "SETUP" },
    { 0x58, "1 / REP" },
    { 0x59, "2 / RDM" },
    { 0x5A, "3" },
    { 0x5B, "4" },
    { 0x5C, "5 / < DISC" },
    { 0x5D, "6 / DISC >" },
    { 0x5E, "INFO" },
    { 0x81, "VOL up" },
    { 0xBF, "VOL down" },
    { 0xC1, "TUNE up" },
    { 0xFF, "TUNE down" },
};

// The key's label; empty for a code no key sends.
constexpr std::string_view ZazizivKeyName(BYTE code)
{
    for (const ZazizivKey& key : kZazizivKeys) {
        if (key.code == code)
            return key.name;
    }
    return {};
}
