/*
 * Decodes single fields from a message's raw bytes; both readers reach byte 7, so callers must
 * pass at least eight bytes.
 */
#include "CECommonFiles/K7Shared/ModuleMessages.h"

#include "CECommonFiles/StringConvert/StrConv.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNameBytes = 6;
constexpr int kNameAt = 2;
constexpr int kIlluminationLimit = 1000;
constexpr double kIlluminationScale = 2.55; // 1000 -> 254: 2.55 is a little below itself in binary

}

void ReadModuleVersion(const BYTE* data, char16_t* name, char16_t* version, int capacity)
{
    // A version byte of 23 becomes "2.3".
    platform::FormatTextTo(version, capacity, u"%d.%d", data[0] / 10, data[0] % 10);
    // The extra zero byte ends a name that fills all six.
    char bytes[kNameBytes + 1] {};
    std::memcpy(bytes, data + kNameAt, kNameBytes);
    CStrConvA2W converted(bytes);
    platform::CopyText(name, capacity, converted.GetString());
}

int IlluminationLevelOf(const BYTE* data)
{
    constexpr int kLevelAt = 6;
    // Bytes E8 03 give 0xE8 + 0x300 = 1000.
    return data[kLevelAt] | (data[kLevelAt + 1] << 8);
}

int ScaleIlluminationLevel(int level)
{
    // The cast drops the fraction: 500 gives 127.5, returned as 127.
    return static_cast<int>(std::clamp(level, 0, kIlluminationLimit) / 10.0 * kIlluminationScale);
}
