/*
 * Decodes the data bytes of module messages into an identity, a name with its version text, and a
 * light level. The identity reader checks the length and the tables before it returns fields; the
 * version and light readers take a bare pointer, so their callers must have checked the length
 * already. Nothing here keeps state between calls.
 */
#include "CECommonFiles/Serial/ModuleMessages.h"

#include "CECommonFiles/StringConvert/StrConv.h"
#include "CECommonFiles/Util/LittleEndian.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kNameBytes = 6;
constexpr int kNameAt = 2;
constexpr int kIlluminationLimit = 1000;
constexpr double kIlluminationScale = 2.55; // 1000 -> 254: 2.55 is a little below itself in binary

}

std::optional<ModuleIdFields> ReadModuleIdentity(std::span<const BYTE> payload, DeviceTableProfile tables)
{
    if (payload.size() < kModuleIdentityBytes)
        return std::nullopt;
    // The validator reads a block laid out with the id in front.
    BYTE block[kModuleIdBlockSize] {};
    // The two bytes in front stay zero; the eight identity bytes follow them as received.
    std::memcpy(block + 2, payload.data(), kModuleIdentityBytes);
    if (!IsValidModuleIdInfo(block, tables))
        return std::nullopt;
    ModuleIdFields identity;
    identity.maker = payload[0];
    identity.product = payload[1];
    identity.moduleType = ReadLittleEndian<WORD>(payload.data() + 2);
    identity.variant = payload[4];
    identity.vehicle = ReadLittleEndian<WORD>(payload.data() + 5);
    identity.version = payload[7];
    if (payload.size() > kModuleIdentityBytes)
        identity.secondVersion = payload[kModuleIdentityBytes];
    return identity;
}

// A negative capacity becomes 0 first, since the cast to size_t would turn it into a huge one.
int FormatTenths(char16_t* text, int capacity, BYTE tenths)
{
    // Whole tenths: the same digits as "%.1f" of tenths / 10.0, without the
    // double.
    return platform::FormatTextTo(
        text, static_cast<std::size_t>(std::max(capacity, 0)), u"%d.%d", tenths / 10, tenths % 10);
}

std::u16string TenthsText(BYTE tenths) { return platform::FormatText(u"%d.%d", tenths / 10, tenths % 10); }

void ReadModuleVersion(const BYTE* data, char16_t* name, char16_t* version, int capacity)
{
    FormatTenths(version, capacity, data[0]);
    // The seventh byte stays zero, so a name that fills all six bytes is still terminated.
    char bytes[kNameBytes + 1] {};
    std::memcpy(bytes, data + kNameAt, kNameBytes);
    CStrConvA2W converted(bytes);
    platform::CopyText(name, capacity, converted.GetString());
}

int IlluminationLevelOf(const BYTE* data)
{
    constexpr int kLevelAt = 6;
    return ReadLittleEndian<WORD>(data + kLevelAt);
}

int ScaleIlluminationLevel(int level)
{
    // 500 gives 50.0 * 2.55, cut to 127; 1200 is first bounded to 1000 and gives 254.
    return static_cast<int>(std::clamp(level, 0, kIlluminationLimit) / 10.0 * kIlluminationScale);
}
