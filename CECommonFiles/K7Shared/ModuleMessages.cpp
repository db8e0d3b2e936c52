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
    platform::FormatTextTo(version, capacity, u"%d.%d", data[0] / 10, data[0] % 10);
    char bytes[kNameBytes + 1] {};
    std::memcpy(bytes, data + kNameAt, kNameBytes);
    CStrConvA2W converted(bytes);
    platform::CopyText(name, capacity, converted.GetString());
}

int ScaleIlluminationLevel(const BYTE* levelBytes)
{
    const int level = std::min(levelBytes[0] | (levelBytes[1] << 8), kIlluminationLimit);
    return static_cast<int>(level / 10.0 * kIlluminationScale);
}
