/*
 * Pins the maker and vehicle table, the validators that check raw blocks against it, and the
 * parsers that turn a model text into numbers. The expected rows are written out here a second
 * time, so a slip in the table cannot also hide in the test. Each block is checked under the
 * default profile and under a narrower one, which shows that the profile sets the vehicle bound.
 * The blocks are plain byte arrays, so the cases fix the field positions as well as the limits.
 */
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"
#include "tests/support/CECommonFilesTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using velka::test::Utf8;

// Rows as the product lists write them, in UTF-8, independent of the table's
// own UTF-16 literals.
const char* const kMakers[kMakerCount][2] = {
    { "__", "N/A" },
    { "FN", "프리넥스" },
    { "JM", "정음마케팅" },
    { "TW", "팅크웨어" },
    { "NW", "나르웬" },
    { "FD", "파인디지털" },
    { "MC", "아이머큐리" },
    { "ES", "이센스" },
    { "AP", "AP 전자" },
    { "HS", "HS Networks" },
    { "HD", "현대 GNC" },
    { "HM", "HMS" },
    { "JC", "제이씨현" },
    { "MA", "모바일 어플라이언스" },
    { "SS", "삼성" },
    { "SO", "SOC" },
    { "SM", "SK MnC" },
    { "CN", "카네비컴" },
    { "MM", "마이스터" },
    { "CS", "삼성" },
    { "MB", "MOBIS" },
    { "KW", "경원" },
    { "MG", "현대 MNSoft" },
    { "X1", "소르벨 (Type 1)" },
    { "X2", "소르벨 (Type 2)" },
    { "X3", "소르벨 (Type 3)" },
    { "X4", "소르벨 (Type 4)" },
    { "F5", "소르벨 (Type 5)" },
};

// The position in this list is the vehicle index that blocks carry, so rows must not be reordered
// or merged. Codes are not unique: K7_ stands at 10 and 18, and HG_ at 21 and 24. A code alone
// does not identify a row.
const char* const kVehicles[kVehicleCount][2] = {
    { "___", "N/A" },
    { "GML", "대우(통합)" },
    { "LCT", "크루즈|말리부" },
    { "ALP", "알페온" },
    { "LCD", "현대(통합)" },
    { "K5_", "K5" },
    { "AVT", "아반떼 MD" },
    { "SPT", "스포티지" },
    { "YFL", "YF (1CD)" },
    { "TUS", "투싼" },
    { "K7_", "K7" },
    { "YFS", "YF (6CD)" },
    { "GSC", "제네시스쿠페" },
    { "RSM", "르노삼성통합" },
    { "GS_", "제네시스(통합)" },
    { "GSO", "제네시스" },
    { "GS1", "제네시스 2010" },
    { "CAN", "CAN Type A(통합)" },
    { "K7_", "K7" },
    { "YFS", "YF (6CD)" },
    { "GSC", "제네시스쿠페" },
    { "HG_", "5G 그랜저" },
    { "ACT", "엑센트" },
    { "CVL", "Corvanel" },
    { "HG_", "5G 그랜저 (K)" },
    { "K7L", "K7 (1CD)" },
    { "MOR", "모닝" },
    { "ORL", "올란도" },
    { "KOR", "코란도" },
    { "SRP", "쏘렌토" },
    { "SRC", "쏘렌토" },
    { "ST2", "스포티지 (C)" },
    { "AVM", "MD (ME)" },
    { "STM", "SL (ME)" },
    { "MAL", "말리부" },
    { "PRD", "올 뉴 프라이드" },
    { "i30", "i30-2012" },
    { "RAY", "레이" },
    { "i40", "i40" },
    { "GMV", "GM(비디오 타입)" },
    { "ALV", "알페온(GVIF)" },
    { "STF", "싼타페 DM" },
    { "RYC", "레이 콤팩트" },
    { "PG_", "푸조" },
    { "PG5", "푸조 508" },
    { "KO2", "코란도 2012" },
    { "VDO", "VIDEO 형" },
    { "STV", "싼타페 DM(V)" },
    { "YFV", "YF 쏘나타(V)" },
    { "SRV", "뉴 쏘렌토 R(V)" },
    { "ALT", "알티마 (V)" },
    { "YFB", "YF 쏘나타(B)" },
    { "NSR", "뉴 쏘렌토 R" },
    { "K3", "K3" },
    { "CUB", "큐브" },
    { "K3V", "K3(V)" },
    { "MD3", "아반떼 MD 2013" },
    { "HG3", "5G 그랜저 2013" },
    { "POR", "포터" },
    { "YFN", "YF 쏘나타(B-No BT)" },
    { "ANC", "올 뉴 카렌스" },
    { "K73", "K7 2013" },
};

TEST(DeviceTable, AllRows)
{
    // A null row ends the test here, before the loops below convert the rows to UTF-8.
    for (int i = 0; i < kDeviceTableRows; ++i)
        ASSERT_NE(g_DeviceTable[i], nullptr) << "row " << i;
    // One flat table holds four runs of rows: maker codes, maker names, vehicle codes and vehicle
    // names. A text is found at the first row of its run plus the index.
    for (int i = 0; i < kMakerCount; ++i) {
        EXPECT_EQ(Utf8(g_DeviceTable[kMakerCodeRow + i]), kMakers[i][0]) << "maker " << i;
        EXPECT_EQ(Utf8(g_DeviceTable[kMakerNameRow + i]), kMakers[i][1]) << "maker " << i;
        EXPECT_EQ(Utf8(GetNaviMakerName(i)), kMakers[i][1]) << "maker " << i;
    }
    for (int v = 0; v < kVehicleCount; ++v) {
        EXPECT_EQ(Utf8(g_DeviceTable[kVehicleCodeRow + v]), kVehicles[v][0]) << "vehicle " << v;
        EXPECT_EQ(Utf8(g_DeviceTable[kVehicleNameRow + v]), kVehicles[v][1]) << "vehicle " << v;
        EXPECT_EQ(Utf8(GetVehicleTypeName(v)), kVehicles[v][1]) << "vehicle " << v;
    }
    // Module types share the numbering of the vehicle codes, which is why the validators hold both
    // to the same bound.
    EXPECT_EQ(Utf8(g_DeviceTable[kVehicleCodeRow + kModuleTypeCan]), "CAN");
}

TEST(DeviceTable, LookupsOutsideGiveNotAvailable)
{
    // 28 is the first index past the makers, as 62 below is for the vehicles; -1 shows that a
    // negative index is caught too.
    for (int index : { -1, 28, 1000 })
        EXPECT_EQ(Utf8(GetNaviMakerName(index)), "N/A") << index;
    for (int index : { -1, 62, 180 })
        EXPECT_EQ(Utf8(GetVehicleTypeName(index)), "N/A") << index;
    EXPECT_EQ(Utf8(GetNaviMakerName(4)), "나르웬");
    EXPECT_EQ(Utf8(GetVehicleTypeName(61)), "K7 2013");
    // This profile ends at vehicle 57, so 58 is refused here although the default profile has a
    // row for it.
    EXPECT_EQ(Utf8(GetVehicleTypeName(57, kProfileHGGRD2013)), "5G 그랜저 2013");
    EXPECT_EQ(Utf8(GetVehicleTypeName(58, kProfileHGGRD2013)), "N/A");
}

using Block = std::array<BYTE, 12>;

// One block and the verdict expected for it under the default profile (k7) and under
// kProfileHGGRD2013 (grandeur). Bytes not listed in a block are zero.
struct ConfigCase {
    const char* name;
    Block block;
    BOOL k7;
    BOOL grandeur;
};

TEST(DeviceConfigValidation, Cases)
{
    // Bytes 0 and 1 are the id, 2 the maker, 3 the product number, 4 and 5 the vehicle, 6 ParamA,
    // and 7 and 8 ParamB, words with the low byte first. So 0x87, 0x13 is 0x1387, or 4999, the
    // largest ParamB accepted. Vehicle 0x3D is 61, the last row of the default profile and past
    // the end of the narrower one. The "vehicle high byte" case reads 0x0101, or 257, and fails in
    // both.
    const ConfigCase cases[] = {
        { "main program's block", { 0, 0, 4, 1, 0x3D, 0, 4, 0x96, 0 }, TRUE, FALSE },
        { "with its id", { 0x09, 0x10, 4, 1, 0x3D, 0, 4, 0x96, 0 }, TRUE, FALSE },
        { "ParamB 0", { 0, 0, 4, 1, 0x3D, 0, 4, 0, 0 }, FALSE, FALSE },
        { "ParamB 1", { 0, 0, 4, 1, 0x01, 0, 4, 1, 0 }, TRUE, TRUE },
        { "ParamB 4999", { 0, 0, 4, 1, 0x01, 0, 4, 0x87, 0x13 }, TRUE, TRUE },
        { "ParamB 5000", { 0, 0, 4, 1, 0x3D, 0, 4, 0x88, 0x13 }, FALSE, FALSE },
        { "ParamA 64", { 0, 0, 4, 1, 0x01, 0, 64, 0x96, 0 }, TRUE, TRUE },
        { "ParamA 65", { 0, 0, 4, 1, 0x3D, 0, 65, 0x96, 0 }, FALSE, FALSE },
        { "maker 27", { 0, 0, 27, 1, 0x01, 0, 4, 0x96, 0 }, TRUE, TRUE },
        { "maker 28", { 0, 0, 28, 1, 0x3D, 0, 4, 0x96, 0 }, FALSE, FALSE },
        { "vehicle 57", { 0, 0, 4, 1, 57, 0, 4, 0x96, 0 }, TRUE, TRUE },
        { "vehicle 58", { 0, 0, 4, 1, 58, 0, 4, 0x96, 0 }, TRUE, FALSE },
        { "vehicle 62", { 0, 0, 4, 1, 62, 0, 4, 0x96, 0 }, FALSE, FALSE },
        { "vehicle high byte", { 0, 0, 4, 1, 0x01, 1, 4, 0x96, 0 }, FALSE, FALSE },
        { "product number untested", { 0, 0, 4, 0xFF, 0x01, 0, 4, 0x96, 0 }, TRUE, TRUE },
    };
    for (const ConfigCase& c : cases) {
        EXPECT_EQ(IsValidDeviceConfig(c.block.data()), c.k7) << c.name;
        EXPECT_EQ(IsValidDeviceConfig(c.block.data(), kProfileHGGRD2013), c.grandeur) << c.name;
    }
    EXPECT_FALSE(IsValidDeviceConfig(nullptr));
    // The same check through the named fields, with the values of the first case: maker 4, vehicle
    // 61, ParamA 4 and ParamB 150.
    DeviceConfig config;
    config.MakerIndex = 4;
    config.ProductNumber = 1;
    config.VehicleIndex = 61;
    config.ParamA = 4;
    config.ParamB = 150;
    EXPECT_TRUE(IsValidDeviceConfig(&config));
}

TEST(ModuleIdValidation, Cases)
{
    //                    id          mk  pn  type      var  vehicle    ver
    const ConfigCase cases[] = {
        { "default identity", { 0x09, 0x20, 4, 1, 17, 0, 'A', 61, 0, 12 }, TRUE, FALSE },
        { "Grandeur identity", { 0x09, 0x20, 4, 1, 17, 0, 'A', 57, 0, 12 }, TRUE, TRUE },
        { "vehicle 60", { 0x09, 0x20, 4, 1, 17, 0, 'A', 60, 0, 12 }, TRUE, FALSE },
        { "module type 62", { 0x09, 0x20, 4, 1, 62, 0, 'A', 5, 0, 12 }, FALSE, FALSE },
        { "module type 58", { 0x09, 0x20, 4, 1, 58, 0, 'A', 5, 0, 12 }, TRUE, FALSE },
        { "maker 28", { 0x09, 0x20, 28, 1, 17, 0, 'A', 5, 0, 12 }, FALSE, FALSE },
        { "vehicle high byte", { 0x09, 0x20, 4, 1, 17, 0, 'A', 5, 1, 12 }, FALSE, FALSE },
        { "variant and version untested", { 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF }, TRUE, TRUE },
    };
    // The type is bounded like the vehicle: 58 passes the default profile and fails the narrower
    // one, and 62 fails both. The last case passes with an id of zero, so the id is not tested
    // either.
    for (const ConfigCase& c : cases) {
        EXPECT_EQ(IsValidModuleIdInfo(c.block.data()), c.k7) << c.name;
        EXPECT_EQ(IsValidModuleIdInfo(c.block.data(), kProfileHGGRD2013), c.grandeur) << c.name;
    }
    EXPECT_FALSE(IsValidModuleIdInfo(nullptr));
}

TEST(UncalledValidators, MakerAtThreeVehicleAtFourOrFive)
{
    // Each block is valid for one validator and must fail the other. Read at byte 5, the first
    // gives 0x4000 because of its last byte; read at byte 4, the second gives 0x3DFF. Both are far
    // beyond vehicle 61.
    const Block at4 = { 0, 0, 0, 27, 61, 0, 0x40 };
    const Block at5 = { 0, 0, 0, 27, 0xFF, 61, 0 };
    EXPECT_TRUE(IsValidMakerVehicleAt4(at4.data()));
    EXPECT_FALSE(IsValidMakerVehicleAt4(at5.data()));
    EXPECT_TRUE(IsValidMakerVehicleAt5(at5.data()));
    EXPECT_FALSE(IsValidMakerVehicleAt5(at4.data()));
    const Block maker28 = { 0, 0, 0, 28, 1, 0, 0 };
    EXPECT_FALSE(IsValidMakerVehicleAt4(maker28.data()));
    EXPECT_FALSE(IsValidMakerVehicleAt4(nullptr));
    EXPECT_FALSE(IsValidMakerVehicleAt5(nullptr));
}

TEST(ModelText, Parsers)
{
    struct Case {
        const char16_t* text;
        int prefix;
        int suffix;
    };
    // Digits around the letters are skipped: "00AVTG99" gives the prefix AVT as 6 and the suffix G
    // as 7. The two results are independent, so "XYZM" has no known prefix but still the suffix 4.
    // "GSCH" must match the longer GSC, 12, and not GS, which "GSP" shows as 15. Prefix numbers 6,
    // 10 and 12 are also the vehicle rows coded AVT, K7_ and GSC.
    const Case cases[] = {
        { u"K7A", 10, 1 },
        { u"12SM3B", 13, 8 },
        { u"K7", 0, 0 }, // the trailing digit goes, one letter is left
        { u"K7Z", 10, 0 },
        { u"RSMK", 13, 5 },
        { u"GSCH", 12, 3 },
        { u"GSP", 15, 6 },
        { u"k7a", 0, 0 }, // case-sensitive
        { u"00AVTG99", 6, 7 },
        { u"XYZM", 0, 4 },
        { u"", 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseModelPrefix(c.text), c.prefix) << Utf8(c.text);
        EXPECT_EQ(ParseModelSuffix(c.text), c.suffix) << Utf8(c.text);
    }
    EXPECT_EQ(ParseModelPrefix(nullptr), 0);
    EXPECT_EQ(ParseModelSuffix(nullptr), 0);
}

}
