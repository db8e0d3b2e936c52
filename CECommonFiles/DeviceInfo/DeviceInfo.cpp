/*
 * Keeps the master maker and vehicle texts, builds the common table from them, and checks and
 * names the indexes that configuration and identity blocks carry. Validators and lookups share the
 * same two range tests, so an index accepted under a profile can be looked up under that profile.
 * Vehicle lookups try the profile's own texts before the master's. The two model parsers use no
 * profile and match trimmed text against small tables of their own.
 */
#include "CECommonFiles/DeviceInfo/DeviceInfo.h"

#include "CECommonFiles/Util/LittleEndian.h"

#include <cstring>
#include <string_view>

namespace {

// The master list.
// clang-format off
constexpr const char16_t* kMakerCodes[kMasterMakerCount] = {
    u"__", u"FN", u"JM", u"TW", u"NW", u"FD", u"MC", u"ES", u"AP", u"HS",
    u"HD", u"HM", u"JC", u"MA", u"SS", u"SO", u"SM", u"CN", u"MM", u"CS",
    u"MB", u"KW", u"MG", u"X1", u"X2", u"X3", u"X4", u"F5",
};
// Codes repeat; nothing looks a vehicle up by code. "K3" keeps two letters.
constexpr const char16_t* kVehicleCodes[kMasterVehicleCount] = {
    u"___", u"GML", u"LCT", u"ALP", u"LCD", u"K5_", u"AVT", u"SPT", u"YFL", u"TUS",
    u"K7_", u"YFS", u"GSC", u"RSM", u"GS_", u"GSO", u"GS1", u"CAN", u"K7_", u"YFS",
    u"GSC", u"HG_", u"ACT", u"CVL", u"HG_", u"K7L", u"MOR", u"ORL", u"KOR", u"SRP",
    u"SRC", u"ST2", u"AVM", u"STM", u"MAL", u"PRD", u"i30", u"RAY", u"i40", u"GMV",
    u"ALV", u"STF", u"RYC", u"PG_", u"PG5", u"KO2", u"VDO", u"STV", u"YFV", u"SRV",
    u"ALT", u"YFB", u"NSR", u"K3", u"CUB", u"K3V", u"MD3", u"HG3", u"POR", u"YFN",
    u"ANC", u"K73", u"CNV", u"NTX",
};
// Parallel to kMakerCodes: entry i of both is the same maker, and blocks carry i itself, so
// entries must keep their positions.
constexpr const char16_t* kMakerNames[kMasterMakerCount] = {
    u"N/A", u"프리넥스", u"정음마케팅", u"팅크웨어", u"나르웬", u"파인디지털", u"아이머큐리",
    u"이센스", u"AP 전자", u"HS Networks", u"현대 GNC", u"HMS", u"제이씨현",
    u"모바일 어플라이언스", u"삼성", u"SOC", u"SK MnC", u"카네비컴", u"마이스터", u"삼성",
    u"MOBIS", u"경원", u"현대 MNSoft", u"소르벨 (Type 1)", u"소르벨 (Type 2)",
    u"소르벨 (Type 3)", u"소르벨 (Type 4)", u"소르벨 (Type 5)",
};
// Parallel to kVehicleCodes in the same way; index 17 is "CAN" there and "CAN Type A(통합)" here.
constexpr const char16_t* kVehicleNames[kMasterVehicleCount] = {
    u"N/A", u"대우(통합)", u"크루즈|말리부", u"알페온", u"현대(통합)", u"K5", u"아반떼 MD",
    u"스포티지", u"YF (1CD)", u"투싼", u"K7", u"YF (6CD)", u"제네시스쿠페", u"르노삼성통합",
    u"제네시스(통합)", u"제네시스", u"제네시스 2010", u"CAN Type A(통합)", u"K7", u"YF (6CD)",
    u"제네시스쿠페", u"5G 그랜저", u"엑센트", u"Corvanel", u"5G 그랜저 (K)", u"K7 (1CD)",
    u"모닝", u"올란도", u"코란도", u"쏘렌토", u"쏘렌토", u"스포티지 (C)", u"MD (ME)",
    u"SL (ME)", u"말리부", u"올 뉴 프라이드", u"i30-2012", u"레이", u"i40",
    u"GM(비디오 타입)", u"알페온(GVIF)", u"싼타페 DM", u"레이 콤팩트", u"푸조", u"푸조 508",
    u"코란도 2012", u"VIDEO 형", u"싼타페 DM(V)", u"YF 쏘나타(V)", u"뉴 쏘렌토 R(V)",
    u"알티마 (V)", u"YF 쏘나타(B)", u"뉴 쏘렌토 R|뉴 K5|뉴 스포티지 R", u"K3", u"큐브", u"K3(V)",
    u"아반떼 MD 2013", u"5G 그랜저 2013", u"포터", u"YF 쏘나타(B-No BT)", u"올 뉴 카렌스",
    u"K7 2013", u"카니발 R", u"뉴 투싼 IX",
};
// clang-format on

constexpr std::array<const char16_t*, kDeviceTableRows> CommonTable()
{
    std::array<const char16_t*, kDeviceTableRows> table {};
    for (int i = 0; i < kMakerCount; ++i) {
        table[kMakerCodeRow + i] = kMakerCodes[i];
        table[kMakerNameRow + i] = kMakerNames[i];
    }
    // Stops at kVehicleCount, so the master's last two vehicles, "CNV" and "NTX", get no row.
    for (int v = 0; v < kVehicleCount; ++v) {
        table[kVehicleCodeRow + v] = kVehicleCodes[v];
        table[kVehicleNameRow + v] = kVehicleNames[v];
    }
    // Runs after the master's texts are in, because it overwrites them. Vehicle 52 gets its
    // shorter name at row 118 + 52 = 170 and, its own code being null, keeps "NSR" at row 28 + 52
    // = 80.
    for (const DeviceRowText& own : kCommonDifferences) {
        if (own.code)
            table[kVehicleCodeRow + own.vehicle] = own.code;
        if (own.name)
            table[kVehicleNameRow + own.vehicle] = own.name;
    }
    return table;
}

}

// The initializer is a constant expression, so the table is filled before any dynamic initializer
// runs.
const std::array<const char16_t*, kDeviceTableRows> g_DeviceTable = CommonTable();

namespace {

constexpr const char16_t* kNotAvailable = u"N/A";

// Blocks come straight off the wire or out of packed records: read bytewise.
BYTE ByteAt(const void* block, int offset) { return static_cast<const BYTE*>(block)[offset]; }

int WordAt(const void* block, int offset) { return ReadLittleEndian<WORD>(static_cast<const BYTE*>(block) + offset); }

bool IsMaker(int index, DeviceTableProfile profile)
{
    // The profile's count hides rows the library lacks; the master's count keeps the access inside
    // the text arrays.
    return index >= 0 && index < profile.makerCount && index < kMasterMakerCount;
}
bool IsVehicle(int index, DeviceTableProfile profile)
{
    return index >= 0 && index < profile.vehicleCount && index < kMasterVehicleCount;
}

// The library's own texts of a vehicle row, if it has any.
const DeviceRowText* Difference(int vehicle, DeviceTableProfile profile)
{
    for (const DeviceRowText& row : profile.differences) {
        if (row.vehicle == vehicle)
            return &row;
    }
    return nullptr;
}

BOOL IsValidMakerVehicle(const void* block, int vehicleOffset, DeviceTableProfile profile)
{
    // The maker is at byte 3 here, while the other two validators read it from byte 2.
    constexpr int kMakerOffset = 3;
    if (block == nullptr)
        return FALSE;
    return IsMaker(ByteAt(block, kMakerOffset), profile) && IsVehicle(WordAt(block, vehicleOffset), profile);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The model text without decimal digits at either end.
std::u16string_view TrimDigits(LPCWSTR text)
{
    std::u16string_view view(text);
    // The empty test comes first because a text of digits alone is trimmed to nothing.
    while (!view.empty() && IsDigit(view.front()))
        view.remove_prefix(1);
    while (!view.empty() && IsDigit(view.back()))
        view.remove_suffix(1);
    return view;
}

// Leaves two characters or more in front of the suffix letter, the length of the shortest prefixes
// such as "GS" and "K7".
constexpr std::size_t kMinModelLength = 3;

}

BOOL IsValidDeviceConfig(const void* block, DeviceTableProfile profile)
{
    if (block == nullptr)
        return FALSE;
    const int maker = ByteAt(block, 2);
    const int vehicle = WordAt(block, 4);
    const int paramA = ByteAt(block, 6);
    const int paramB = WordAt(block, 7);
    // ParamA comes from an unsigned byte and needs no lower bound. Under the default profile maker
    // 27, vehicle 61, ParamA 64 and ParamB 4999 pass, while vehicle 62 or ParamB 0 fails.
    return IsMaker(maker, profile) && IsVehicle(vehicle, profile) && paramA <= kParamAMax && paramB >= kParamBMin
        && paramB <= kParamBMax;
}

BOOL IsValidModuleIdInfo(const void* block, DeviceTableProfile profile)
{
    if (block == nullptr)
        return FALSE;
    // The module type at byte 4 indexes the vehicle rows too, so both words take the same test.
    return IsMaker(ByteAt(block, 2), profile) && IsVehicle(WordAt(block, 4), profile)
        && IsVehicle(WordAt(block, 7), profile);
}

BOOL IsValidMakerVehicleAt4(const void* block, DeviceTableProfile profile)
{
    return IsValidMakerVehicle(block, 4, profile);
}

BOOL IsValidMakerVehicleAt5(const void* block, DeviceTableProfile profile)
{
    return IsValidMakerVehicle(block, 5, profile);
}

LPCWSTR GetNaviMakerName(int index, DeviceTableProfile profile)
{
    return IsMaker(index, profile) ? kMakerNames[index] : kNotAvailable;
}

LPCWSTR GetVehicleTypeName(int index, DeviceTableProfile profile)
{
    if (!IsVehicle(index, profile))
        return kNotAvailable;
    const DeviceRowText* own = Difference(index, profile);
    // A difference may replace just one text: under the default profile vehicle 52 has its own
    // name, but its code still comes from the master.
    return own && own->name ? own->name : kVehicleNames[index];
}

LPCWSTR GetNaviMakerCode(int index, DeviceTableProfile profile)
{
    return kMakerCodes[IsMaker(index, profile) ? index : 0];
}

LPCWSTR GetVehicleTypeCode(int index, DeviceTableProfile profile)
{
    if (!IsVehicle(index, profile))
        return kVehicleCodes[0];
    const DeviceRowText* own = Difference(index, profile);
    return own && own->code ? own->code : kVehicleCodes[index];
}

int ParseModelSuffix(LPCWSTR text)
{
    struct Suffix {
        char16_t letter;
        int value;
    };
    static constexpr Suffix kSuffixes[] = {
        { u'A', 1 },
        { u'B', 8 },
        { u'C', 2 },
        { u'F', 3 },
        { u'H', 3 },
        { u'G', 7 },
        { u'M', 4 },
        { u'K', 5 },
        { u'P', 6 },
    };
    if (text == nullptr)
        return 0;
    // "12SM3B" trims to "SM3B", whose last letter gives 8. The inner 3 stays because a letter
    // follows it.
    const std::u16string_view model = TrimDigits(text);
    if (model.size() < kMinModelLength)
        return 0;
    for (const Suffix& suffix : kSuffixes) {
        if (suffix.letter == model.back())
            return suffix.value;
    }
    return 0;
}

int ParseModelPrefix(LPCWSTR text)
{
    struct Prefix {
        std::u16string_view name;
        int vehicle;
    };
    // First match wins, in this order.
    static constexpr Prefix kPrefixes[] = {
        { u"RSM", 13 },
        { u"GS", 15 },
        { u"GSC", 12 },
        { u"K7", 10 },
        { u"K5", 5 },
        { u"YFS", 11 },
        { u"LCT", 2 },
        { u"AVT", 6 },
        { u"SM3", 13 },
    };
    if (text == nullptr)
        return 0;
    std::u16string_view model = TrimDigits(text);
    if (model.size() < kMinModelLength)
        return 0;
    // Drops the last letter without checking it: "K7Z" still gives vehicle 10, though
    // ParseModelSuffix returns 0 for it.
    model.remove_suffix(1);
    for (const Prefix& prefix : kPrefixes) {
        // The whole remainder must match, so "GSCA" leaves "GSC" and gives 12, not the 15 of "GS".
        if (prefix.name == model)
            return prefix.vehicle;
    }
    return 0;
}
