// The K5 libraries' tables: the bounds of every library, their own texts, and
// that no lookup reaches past the master list.
#include "KAZNOK5/Main/K5Profile.h"
#include "tests/KAZNOK5/K5LibraryTables.h"
#include "tests/support/CECommonFilesTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using velka::test::Utf8;

// Parameters 4 and 150 are inside the accepted ranges, so by default only maker and vehicle decide
// whether the result is valid. The casts cut silently: a maker of 256 would become 0.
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
        bytes[2] = static_cast<BYTE>(maker);
        bytes[4] = static_cast<BYTE>(type);
        // Type and vehicle go low byte first: 300 would be stored as 0x2C, 0x01.
        bytes[5] = static_cast<BYTE>(type >> 8);
        bytes[6] = variant;
        bytes[7] = static_cast<BYTE>(vehicle);
        bytes[8] = static_cast<BYTE>(vehicle >> 8);
    }
};

using velka::test::k5libraries::kTableBounds;
using velka::test::k5libraries::TableBounds;

TEST(K5Tables, EveryLibraryStopsAtItsOwnBounds)
{
    for (const TableBounds& b : kTableBounds) {
        SCOPED_TRACE(b.library);
        // Bounds are counts, so the last valid index is one less: with 32 vehicles, 31 passes and
        // 32 fails. Each refused case below puts one field on its bound and keeps the others
        // valid, so a failure points to that field.
        const DeviceConfig inside = Config(b.makers - 1, b.vehicles - 1);
        const DeviceConfig makerOut = Config(b.makers, 0);
        const DeviceConfig vehicleOut = Config(0, b.vehicles);
        EXPECT_TRUE(IsValidDeviceConfig(&inside, b.profile));
        EXPECT_FALSE(IsValidDeviceConfig(&makerOut, b.profile));
        EXPECT_FALSE(IsValidDeviceConfig(&vehicleOut, b.profile));
        EXPECT_TRUE(IsValidModuleIdInfo(ModuleId(b.makers - 1, kModuleTypeCan, b.vehicles - 1).bytes, b.profile));
        EXPECT_FALSE(IsValidModuleIdInfo(ModuleId(b.makers, kModuleTypeCan, 0).bytes, b.profile));
        // The module type is tried at the vehicle count, the bound it shares with the vehicle
        // index.
        EXPECT_FALSE(IsValidModuleIdInfo(ModuleId(0, b.vehicles, 0).bytes, b.profile));
        EXPECT_FALSE(IsValidModuleIdInfo(ModuleId(0, kModuleTypeCan, b.vehicles).bytes, b.profile));
        EXPECT_NE(Utf8(GetVehicleTypeName(b.vehicles - 1, b.profile)), "N/A");
        EXPECT_EQ(Utf8(GetVehicleTypeName(b.vehicles, b.profile)), "N/A");
        EXPECT_EQ(Utf8(GetNaviMakerName(b.makers, b.profile)), "N/A");
        EXPECT_EQ(Utf8(GetVehicleTypeCode(b.vehicles, b.profile)), "___");
    }
}

TEST(K5Tables, ParametersAndTheLastRowsOfTheMasterList)
{
    // The rows sit right at the limits: parameter A may reach 64, and B runs from 1 to 4999.
    for (const auto& [paramA, paramB, valid] : { std::tuple { 64, 1, true }, std::tuple { 64, 4999, true },
             std::tuple { 65, 150, false }, std::tuple { 4, 0, false }, std::tuple { 4, 5000, false } }) {
        const DeviceConfig config = Config(8, 20, paramA, paramB);
        // BOOL is an integer, so the comparison turns any nonzero result into true before it meets
        // the bool.
        EXPECT_EQ(IsValidDeviceConfig(&config, KAZNOALPProfile::kTables) != FALSE, valid) << paramA << " " << paramB;
    }
    EXPECT_EQ(Utf8(GetVehicleTypeName(63, KAZNOYFBNOBProfile::kTables)), "뉴 투싼 IX");
    EXPECT_EQ(Utf8(GetVehicleTypeCode(63, KAZNOYFBNOBProfile::kTables)), "NTX");
    // Index 63 is the master list's last row. This profile stops one row earlier, so 62 still has
    // a name and 63 has none.
    EXPECT_EQ(Utf8(GetVehicleTypeName(62, KAZNOCNVProfile::kTables)), "카니발 R");
    EXPECT_EQ(Utf8(GetVehicleTypeName(63, KAZNOCNVProfile::kTables)), "N/A");
}

TEST(K5Tables, OwnTextsReplaceTheMasters)
{
    struct Case {
        DeviceTableProfile profile;
        int vehicle;
        const char* code;
        const char* name;
    };
    // The index picks the row, and a profile may replace its text: index 52 has the code NSR in
    // three profiles here, but one of them gives it a longer name.
    const Case cases[] = {
        { KAZNOALPProfile::kTables, 2, "LCT", "라세티프리미어" },
        { KAZNOALPProfile::kTables, 9, "TUS", "투산" },
        { KAZNOLCTProfile::kTables, 2, "LCT", "크루즈|말리부" },
        { KAZNOK5Profile::kTables, 30, "SRC", "쏘렌토 (6CD)" },
        { KAZNOMDAVTProfile::kTables, 29, "SOR", "소렌토" },
        { KAZNOACTProfile::kTables, 21, "GRD", "그랜져 HG" },
        { KAZNOACTProfile::kTables, 22, "ACT", "액센트" },
        { KAZNOCNVProfile::kTables, 52, "NSR", "뉴 쏘렌토 R" },
        { KAZNOYFBNOBProfile::kTables, 52, "NSR", "뉴 쏘렌토 R|뉴 K5|뉴 스포티지 R" },
        { kProfileK72013, 52, "NSR", "뉴 쏘렌토 R" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(GetVehicleTypeCode(c.vehicle, c.profile)), c.code) << c.name;
        EXPECT_EQ(Utf8(GetVehicleTypeName(c.vehicle, c.profile)), c.name) << c.code;
    }
    EXPECT_EQ(Utf8(GetNaviMakerName(13, KAZNOMORProfile::kTables)), "모바일 어플라이언스");
    EXPECT_EQ(Utf8(GetNaviMakerCode(13, KAZNOMORProfile::kTables)), "MA");
}

TEST(K5Tables, NoLookupReachesPastTheMasterList)
{
    // By this profile's own bounds, maker 28 and vehicle 64 would pass. Only the size of the
    // master list, 28 makers and 64 vehicles, can refuse them; without that second limit the
    // lookups would index past its end.
    const DeviceTableProfile claimsTooMuch { 40, 90 };
    const DeviceConfig config = Config(0, 64);
    const DeviceConfig maker = Config(28, 0);
    EXPECT_FALSE(IsValidDeviceConfig(&config, claimsTooMuch));
    EXPECT_FALSE(IsValidDeviceConfig(&maker, claimsTooMuch));
    EXPECT_EQ(Utf8(GetVehicleTypeName(64, claimsTooMuch)), "N/A");
    EXPECT_EQ(Utf8(GetNaviMakerName(28, claimsTooMuch)), "N/A");
    // 89 is the last index the profile claims, and -1 lies below the list: both get the
    // placeholder, not a row.
    EXPECT_EQ(Utf8(GetVehicleTypeCode(89, claimsTooMuch)), "___");
    EXPECT_EQ(Utf8(GetNaviMakerCode(-1, claimsTooMuch)), "__");
}

}
