/*
 * Turns the host's configuration and key messages into log text. A configuration is rebuilt with
 * its id in front and checked before its maker and vehicle values index the name tables; a key
 * message is read leniently, without a check.
 */
#include "tools/velka-sim/HostMessages.h"

#include "CECommonFiles/Util/LittleEndian.h"
#include "platform/Text.h"
#include "tools/velka-sim/Wire.h"

#include <cstdio>

namespace velka::sim {

namespace {

constexpr std::size_t kConfigBlockSize = 9;

std::string Code(const char16_t* row) { return platform::Utf16ToUtf8(row); }

}

HostMeaning InterpretConfiguration(const Bytes& data, DeviceTableProfile tables)
{
    // The id 0x1009 goes back in front, low byte first, so offsets count from it: vehicle at 4..5,
    // ParamB at 7..8, nine bytes in all.
    Bytes block { 0x09, 0x10 };
    block.insert(block.end(), data.begin(), data.end());
    if (block.size() < kConfigBlockSize || !IsValidDeviceConfig(block.data(), tables))
        return { HostRole::Other, " configuration, invalid (ignored)" };
    const int maker = block[2];
    const int vehicle = ReadLittleEndian<WORD>(block.data() + 4);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%02d", block[3]);
    return { HostRole::Configuration,
        " configuration " + Code(g_DeviceTable[kMakerCodeRow + maker]) + " (" + Code(GetNaviMakerName(maker, tables))
            + ") " + numbers + " " + Code(g_DeviceTable[kVehicleCodeRow + vehicle]) + " ("
            + Code(GetVehicleTypeName(vehicle, tables)) + "), ParamA " + std::to_string(block[6]) + ", ParamB "
            + std::to_string(ReadLittleEndian<WORD>(block.data() + 7)) };
}

HostMeaning InterpretKey(const Bytes& data)
{
    // Offsets here exclude the id; a byte past the end reads as 0, so short messages still log.
    auto byteAt = [&](std::size_t i) { return i < data.size() ? data[i] : 0; };
    const BYTE keyCode = byteAt(7);
    return { HostRole::Other,
        " key: extra " + std::to_string(byteAt(5)) + ", state " + std::to_string(byteAt(6)) + ", key code "
            + HexBytes(&keyCode, 1) };
}

}
