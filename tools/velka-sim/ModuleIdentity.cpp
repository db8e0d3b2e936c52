/*
 * Holds the values the simulated module reports about itself and lays them out as its version,
 * identity and status messages. Text assignments change single fields through Set, and each
 * message is built from the current fields when asked for. InsideTables gives an adjusted copy for
 * tables that have fewer entries.
 */
#include "tools/velka-sim/ModuleIdentity.h"

namespace velka::sim {

namespace {

// Low byte first whatever the machine's byte order: 0x1234 goes out as 34 12.
void PutWord(std::vector<BYTE>& out, WORD value)
{
    out.push_back(static_cast<BYTE>(value & 0xFF));
    out.push_back(static_cast<BYTE>(value >> 8));
}

std::vector<BYTE> WithId(WORD id)
{
    std::vector<BYTE> out;
    PutWord(out, id);
    return out;
}

constexpr int kIdentityUnusedBytes = 2; // body bytes 9..10: read by the bridge, used by nobody

}

std::vector<BYTE> ModuleIdentity::VersionMessage() const
{
    std::vector<BYTE> out = WithId(kMsgModuleVersion);
    out.push_back(version);
    out.push_back(maker);
    // The name field has a fixed width: a longer name is cut, a shorter one is filled with zeros.
    for (std::size_t i = 0; i < kModuleNameLength; ++i)
        out.push_back(i < name.size() ? static_cast<BYTE>(name[i]) : 0);
    return out;
}

std::vector<BYTE> ModuleIdentity::IdentityMessage() const
{
    std::vector<BYTE> out = WithId(kMsgModuleId);
    out.push_back(maker);
    out.push_back(product);
    PutWord(out, moduleType);
    out.push_back(variant);
    PutWord(out, vehicle);
    out.push_back(version);
    out.push_back(subversion);
    // The fields above fill body bytes 0..8, so with the id and these two zeros the message is 13
    // bytes long.
    out.insert(out.end(), kIdentityUnusedBytes, 0);
    return out;
}

std::vector<BYTE> ModuleIdentity::StatusMessage() const
{
    std::vector<BYTE> out = WithId(kMsgModuleStatus);
    out.push_back(voltage);
    out.insert(out.end(), 3, 0);
    // The on/off byte is derived from the level, so the two can't disagree: level 0 sends 0, any
    // positive level sends 1.
    out.push_back(illumination > 0 ? 1 : 0);
    out.push_back(0);
    PutWord(out, static_cast<WORD>(illumination));
    return out;
}

ModuleIdentity ModuleIdentity::InsideTables(DeviceTableProfile tables) const
{
    // Works on a copy, so the configured values stay as they were. An index past the end becomes
    // the last entry: with 10 makers, 12 becomes 9. The module type is held to the vehicle count
    // too.
    ModuleIdentity inside = *this;
    if (inside.maker >= tables.makerCount)
        inside.maker = static_cast<BYTE>(tables.makerCount - 1);
    if (inside.moduleType >= tables.vehicleCount)
        inside.moduleType = static_cast<WORD>(tables.vehicleCount - 1);
    if (inside.vehicle >= tables.vehicleCount)
        inside.vehicle = static_cast<WORD>(tables.vehicleCount - 1);
    return inside;
}

bool ModuleIdentity::Set(std::string_view key, std::string_view value, std::string& error)
{
    long long number = 0;
    // The field is written only after the number parsed, so a bad value leaves the old one in
    // place.
    auto byteField = [&](BYTE& field, long long max) {
        if (!ParseNumber(value, max, number))
            return false;
        field = static_cast<BYTE>(number);
        return true;
    };
    auto wordField = [&](WORD& field) {
        if (!ParseNumber(value, 0xFFFF, number))
            return false;
        field = static_cast<WORD>(number);
        return true;
    };
    bool ok = false;
    if (key == "maker")
        ok = byteField(maker, 0xFF);
    else if (key == "product")
        ok = byteField(product, 0xFF);
    else if (key == "type")
        ok = wordField(moduleType);
    else if (key == "vehicle")
        ok = wordField(vehicle);
    else if (key == "version")
        ok = byteField(version, 0xFF);
    else if (key == "subversion")
        ok = byteField(subversion, 0xFF);
    else if (key == "voltage")
        ok = byteField(voltage, 0xFF);
    else if (key == "variant") {
        // A single character is stored as its character code, so "5" gives 0x35 and not 5; any
        // other length is parsed as a number.
        ok = value.size() == 1 || byteField(variant, 0xFF);
        if (value.size() == 1)
            variant = static_cast<BYTE>(value[0]);
    } else if (key == "name") {
        // Too long a name is refused here rather than cut.
        ok = value.size() <= kModuleNameLength;
        if (ok)
            name = std::string(value);
    } else if (key == "illumination") {
        ok = ParseNumber(value, kIlluminationMax, number);
        if (ok)
            illumination = static_cast<int>(number);
    } else {
        error = "unknown field \"" + std::string(key) + "\" (known: " + std::string(kIdentityKeys) + ")";
        return false;
    }
    if (!ok)
        error = "bad value \"" + std::string(value) + "\" for " + std::string(key);
    return ok;
}

bool ModuleIdentity::Set(std::string_view assignment, std::string& error)
{
    // Splits at the first equals sign, so the value may hold more of them: "name=A=B" sets the
    // name to "A=B".
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos) {
        error = "expected key=value, got \"" + std::string(assignment) + "\"";
        return false;
    }
    return Set(assignment.substr(0, equals), assignment.substr(equals + 1), error);
}

}
