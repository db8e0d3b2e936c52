// The K5 libraries' tables: the bounds of every library, their own texts, and
// that no lookup reaches past the master list.
#include "CECommonFiles/DeviceInfo/K5DeviceTables.h"
#include "tests/support/CECommonFilesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using velka::test::Utf8;

// Builds a config block whose defaults, 4 and 150, lie inside the accepted parameter ranges, so
// that a refusal comes from the maker or the vehicle.
DeviceConfig Config(int maker, int vehicle, int paramA = 4, int paramB = 150)
{
    return DeviceConfig { 0x1009, static_cast<BYTE>(maker), 0, static_cast<WORD>(vehicle), static_cast<BYTE>(paramA),
        static_cast<WORD>(paramB) };
}

// 0x2009 laid out with its id: maker, product, module type, variant, vehicle.
struct ModuleId {
    BYTE bytes[kModuleIdBlockSize] {};
    ModuleId(int maker, int type, int vehicle, BYTE variant = 'A')
    {
        // Bytes 0, 1 and 3 stay zero. The words are stored low byte first.
        bytes[2] = static_cast<BYTE>(maker);
        bytes[4] = static_cast<BYTE>(type);
        bytes[5] = static_cast<BYTE>(type >> 8);
        bytes[6] = variant;
        bytes[7] = static_cast<BYTE>(vehicle);
        bytes[8] = static_cast<BYTE>(vehicle >> 8);
    }
};

// The bounds are counts, so the last accepted index is one less: KAZNOALP takes makers 0 to 8 and
// vehicles 0 to 20.
struct Bounds {
    const char* library;
    DeviceTableProfile profile;
    int makers;
    int vehicles;
};

const Bounds kLibraries[] = {
    { "KAZNOALP", kProfileKAZNOALP, 9, 21 },
    { "KAZNOLCT", kProfileKAZNOLCT, 21, 34 },
    { "KAZNOK7L", kProfileKAZNOK7L, 21, 39 },
    { "KAZNOI40", kProfileKAZNOI40, 21, 39 },
    { "KAZNOYFL", kProfileKAZNOYFL, 14, 29 },
    { "KAZNOK5", kProfileKAZNOK5, 19, 32 },
    { "KAZNOSPT", kProfileKAZNOSPT, 19, 32 },
    { "KAZNORAYC", kProfileKAZNORAYC, 22, 45 },
    { "KAZNOMDAVT", kProfileKAZNOMDAVT, 19, 30 },
    { "KAZNOMOR", kProfileKAZNOMOR, 14, 27 },
    { "KAZNOTUS", kProfileKAZNOTUS, 11, 22 },
    { "KAZNOACT", kProfileKAZNOACT, 12, 24 },
    { "KAZNOSOR", kProfileKAZNOSOR, 21, 33 },
    { "KAZNOCNV", kProfileKAZNOCNV, 28, 63 },
    { "KAZNOYFBNOB", kProfileKAZNOYFBNOB, 28, 64 },
};

TEST(K5Tables, EveryLibraryStopsAtItsOwnBounds)
{
    for (const Bounds& b : kLibraries) {
        SCOPED_TRACE(b.library);
        // Both indexes are the last valid ones; the two blocks below push one of them a single
        // step too far and leave the other at 0, so each bound is tested alone.
        const DeviceConfig inside = Config(b.makers - 1, b.vehicles - 1);
        const DeviceConfig makerOut = Config(b.makers, 0);
        const DeviceConfig vehicleOut = Config(0, b.vehicles);
        EXPECT_TRUE(IsValidDeviceConfig(&inside, b.profile));
        EXPECT_FALSE(IsValidDeviceConfig(&makerOut, b.profile));
        EXPECT_FALSE(IsValidDeviceConfig(&vehicleOut, b.profile));
        EXPECT_TRUE(IsValidModuleIdInfo(ModuleId(b.makers - 1, kModuleTypeCan, b.vehicles - 1).bytes, b.profile));
        EXPECT_FALSE(IsValidModuleIdInfo(ModuleId(b.makers, kModuleTypeCan, 0).bytes, b.profile));
        // The module type is held to the vehicle count too: a type equal to b.vehicles is refused
        // although maker and vehicle are 0.
        EXPECT_FALSE(IsValidModuleIdInfo(ModuleId(0, b.vehicles, 0).bytes, b.profile));
        EXPECT_FALSE(IsValidModuleIdInfo(ModuleId(0, kModuleTypeCan, b.vehicles).bytes, b.profile));
        EXPECT_NE(Utf8(GetVehicleTypeName(b.vehicles - 1, b.profile)), "N/A");
        EXPECT_EQ(Utf8(GetVehicleTypeName(b.vehicles, b.profile)), "N/A");
        EXPECT_EQ(Utf8(GetNaviMakerName(b.makers, b.profile)), "N/A");
        // Past the bound a code lookup gives underscores of the code's width, three for a vehicle
        // and two for a maker, where a name lookup gives "N/A".
        EXPECT_EQ(Utf8(GetVehicleTypeCode(b.vehicles, b.profile)), "___");
    }
}

TEST(K5Tables, ParametersAndTheLastRowsOfTheMasterList)
{
    // ParamA is accepted up to 64 and ParamB from 1 to 4999; each refused row breaks one of the
    // two limits.
    for (const auto& [paramA, paramB, valid] : { std::tuple { 64, 1, true }, std::tuple { 64, 4999, true },
             std::tuple { 65, 150, false }, std::tuple { 4, 0, false }, std::tuple { 4, 5000, false } }) {
        // Maker 8 and vehicle 20 are the last ones of this profile, so the parameters alone decide
        // the result.
        const DeviceConfig config = Config(8, 20, paramA, paramB);
        EXPECT_EQ(IsValidDeviceConfig(&config, kProfileKAZNOALP) != FALSE, valid) << paramA << " " << paramB;
    }
    EXPECT_EQ(Utf8(GetVehicleTypeName(63, kProfileKAZNOYFBNOB)), "뉴 투싼 IX");
    EXPECT_EQ(Utf8(GetVehicleTypeCode(63, kProfileKAZNOYFBNOB)), "NTX");
    // The same list is cut at a different place per profile: with 63 vehicles, index 62 is the
    // last one here, and index 63, valid for KAZNOYFBNOB, gives "N/A".
    EXPECT_EQ(Utf8(GetVehicleTypeName(62, kProfileKAZNOCNV)), "카니발 R");
    EXPECT_EQ(Utf8(GetVehicleTypeName(63, kProfileKAZNOCNV)), "N/A");
}

TEST(K5Tables, OwnTextsReplaceTheMasters)
{
    struct Case {
        DeviceTableProfile profile;
        int vehicle;
        const char* code;
        const char* name;
    };
    // One index can read differently by profile. Vehicle 52 has the code NSR in three of these
    // profiles, but KAZNOYFBNOB gives it a name of three parts. Vehicle 2 shares the code LCT and
    // differs in name.
    const Case cases[] = {
        { kProfileKAZNOALP, 2, "LCT", "라세티프리미어" },
        { kProfileKAZNOALP, 9, "TUS", "투산" },
        { kProfileKAZNOLCT, 2, "LCT", "크루즈|말리부" },
        { kProfileKAZNOK5, 30, "SRC", "쏘렌토 (6CD)" },
        { kProfileKAZNOMDAVT, 29, "SOR", "소렌토" },
        { kProfileKAZNOACT, 21, "GRD", "그랜져 HG" },
        { kProfileKAZNOACT, 22, "ACT", "액센트" },
        { kProfileKAZNOCNV, 52, "NSR", "뉴 쏘렌토 R" },
        { kProfileKAZNOYFBNOB, 52, "NSR", "뉴 쏘렌토 R|뉴 K5|뉴 스포티지 R" },
        { kProfileK72013, 52, "NSR", "뉴 쏘렌토 R" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(GetVehicleTypeCode(c.vehicle, c.profile)), c.code) << c.name;
        EXPECT_EQ(Utf8(GetVehicleTypeName(c.vehicle, c.profile)), c.name) << c.code;
    }
    EXPECT_EQ(Utf8(GetNaviMakerName(13, kProfileKAZNOMOR)), "모바일 어플라이언스");
    EXPECT_EQ(Utf8(GetNaviMakerCode(13, kProfileKAZNOMOR)), "MA");
}

TEST(K5Tables, NoLookupReachesPastTheMasterList)
{
    // The profile claims 40 makers and 90 vehicles, while the list ends at 28 and 64. Vehicle 89
    // lies inside the claim and must still be refused, so the smaller of the two bounds has to
    // win.
    const DeviceTableProfile claimsTooMuch { 40, 90 };
    const DeviceConfig config = Config(0, 64);
    const DeviceConfig maker = Config(28, 0);
    EXPECT_FALSE(IsValidDeviceConfig(&config, claimsTooMuch));
    EXPECT_FALSE(IsValidDeviceConfig(&maker, claimsTooMuch));
    EXPECT_EQ(Utf8(GetVehicleTypeName(64, claimsTooMuch)), "N/A");
    EXPECT_EQ(Utf8(GetNaviMakerName(28, claimsTooMuch)), "N/A");
    EXPECT_EQ(Utf8(GetVehicleTypeCode(89, claimsTooMuch)), "___");
    EXPECT_EQ(Utf8(GetNaviMakerCode(-1, claimsTooMuch)), "__");
}

}
