// How the 5G Grandeur library decodes (EarlyProfile.h): its own ids, popup
// rows and call states (by the high nibble), and the source, clock and
// outside temperature of its frames.
#include "KAZNOK7/Main/Early/EarlyProfile.h"

#include "CECommonFiles/Serial/ModuleMessages.h"
#include "KAZNOK7/Main/Early/ClimateDecode.h"
#include "KAZNOK7/Main/Early/HGGRDTextParse.h"

namespace early {

namespace {

using DB = CEarlyDisplayDB;

// Gives the shared CEarlyDisplayDB what it needs to decode this library's frames: constant tables
// and three small readers. Frame ids lead through the route rows to the DB's member functions, and
// the decoding record at the end ties together the routes, the popup and phone rows, the readers
// and the text parser. The readers take raw frame bytes and write only into the state passed to
// them, so nothing mutable lives here.
constexpr EarlyDecoding::RouteRow kRoutes[] = {
    { MSG_MODULE_KEY, &DB::OnIgnored, 0 },
    { MSG_MODULE_ID, &DB::OnModuleId, kModuleIdentityBytes },
    { 0x310A, &DB::OnSource, kEarlyFrameBytes },
    { 0x302B, &DB::OnBluetoothNibbles, kEarlyFrameBytes },
    { 0x3051, &DB::OnKey051, kEarlyFrameBytes },
    { 0x306B, &DB::OnKey06B, kEarlyFrameBytes },
    { 0x3107, &DB::OnRadioPreset, kEarlyFrameBytes },
    { 0x3114, &DB::OnRadioBand, kEarlyFrameBytes },
    { 0x3131, &DB::OnSetPoints, kEarlyFrameBytes },
    { 0x3132, &DB::OnClimateStatus, kEarlyFrameBytes },
    { 0x316A, &DB::OnClimateMode, kEarlyFrameBytes },
    { 0x363D, &DB::OnKeyEvent, kEarlyFrameBytes },
};

// Codes 0x06, 0x07, 0xC0 and 0xC1 also appear in K7Profile.cpp with other words or another split
// over the two lines, so the two tables cannot be merged by code.
constexpr PopupRow kPopups[] = {
    { 0x01, ELine::Disc, u"LOADING CD", nullptr },
    { 0x02, ELine::Disc, u"READING CD", nullptr },
    { 0x03, ELine::Disc, u"EJECTING CD", nullptr },
    { 0x04, ELine::Disc, u"INSERT CD", nullptr },
    { 0x06, ELine::Plain, u"DISC CHECK", nullptr },
    { 0x07, ELine::Disc, u"CHANGING CD", nullptr },
    { 0x22, ELine::Plain, u"NO SUPPORT", nullptr },
    { 0x30, ELine::Plain, u"ADD MEMORY X", nullptr },
    { 0x31, ELine::Plain, u"DELETE MEMORY X", nullptr },
    { 0x51, ELine::Plain, u"LOADING SIRIUS", nullptr },
    { 0x52, ELine::Plain, u"SUB UPDATED", u"PRESS ANY KEY" },
    { 0x53, ELine::Plain, u"UPDATING", nullptr },
    { 0x54, ELine::Plain, u"ANTENNA ERROR", nullptr },
    { 0x55, ELine::Plain, u"1-888-539-SIRIUS", nullptr },
    { 0x56, ELine::Plain, u"INVALID CHANNEL", nullptr },
    { 0x57, ELine::Plain, u"ACQUIRING SIGNAL", nullptr },
    { 0x58, ELine::Plain, u"NO CHANNEL", u"IN CATEGORY" },
    { 0x59, ELine::Plain, u"UPDATING SIRIUS", nullptr },
    { 0xBB, ELine::Plain, u"휴대폰 등록 후 사용해주십시요.", nullptr },
    { 0xBE, ELine::Name, nullptr, u"삭제 중" },
    { 0xBF, ELine::Plain, u"PLEASE WAIT", nullptr },
    { 0xC0, ELine::Plain, u"블루투스 시스템 설정", nullptr },
    { 0xC1, ELine::Plain, u"블루투스 시스템 해제", nullptr },
    { 0xC4, ELine::Plain, u"시스템이 준비중입니다.", u"잠시만 기다려 주십시오." },
};

// The keys are high nibbles left in place, which ties this table to phoneKeyIsHighNibble below: a
// key of 0x02 would not stand for the 0x20 row. There is no row for 0x00 or 0x80.
constexpr PhoneRow kPhoneStates[] = {
    { 0x10, u"전화가 왔습니다.", true, 1 },
    { 0x20, u"통화중", true, 1 },
    { 0x30, u"수신거부", false, 0 },
    { 0x40, u"전화 연결 중", false, 1 },
    { 0x50, u"TEL MUTE", false, 0 },
    { 0x60, u"통화 종료", false, 0 },
    { 0x70, u"전화번호부", true, 0 },
    { 0x90, u"전화번호", true, 0 },
};

void ReadSource(const BYTE* data, DisplayState& display)
{
    display.sourceMode = KeptSourceMode(data[0]);
    // The whole byte is compared, not single bits, so at most one of the three flags is set: 0x44
    // sets only sourceFlag44, and 0x50 sets none.
    const BYTE flags = data[1];
    display.sourceFlag10 = StateFlag(flags == 0x10);
    display.sourceFlag44 = StateFlag(flags == 0x44);
    display.sourceFlag60 = StateFlag(flags == 0x60);
    display.reserved = 0;
    display.popupOption = StateFlag((data[2] & 0x04) == 0x04);
}

void ReadClock(const BYTE* data, DisplayState& display)
{
    // The two bytes form one big-endian word: six bits of hour, six of minute, four unused. 0x32
    // 0x20 gives 0x3220, so the hour is 12 and the minute 0x22, which is 34. Neither is
    // range-checked.
    const int value = (data[0] << 8) | data[1];
    display.clockHour = value >> 10;
    display.clockMinute = (value >> 4) & 0x3F;
}

void ReadOutsideTemp(const BYTE* data, ClimateState& climate)
{
    climate.outsideTemp = DecodeHGGRDOutsideTemp(data[0]);
    // One byte holds the whole value here, so the flag that the K7 reader fills from its frame is
    // reset each time.
    climate.tempFlag = 0;
}

}

// The initializers must stay in the order in which EarlyDecoding declares its members.
const EarlyDecoding HGGRDProfile::kDecoding {
    .routes = kRoutes,
    .tables = kProfileHGGRD,
    .identityMakerIsInfo = true,
    .secondVersion = false,
    .illuminationAsItCame = kIlluminationAsItCame,
    .readSource = &ReadSource,
    .popups = { kPopups, {} },
    .discZeroUnnumbered = true,
    .discNumberMask = 0x0F,
    .readClock = &ReadClock,
    .btFlagMask = 0x01,
    .phoneStates = kPhoneStates,
    .phoneKeyIsHighNibble = true,
    .playTimeFormat = u"%02X:%02X",
    .ipodByte5Mask = 0x10,
    .usbByte5Mask = 0x01,
    .mediaFlag = true,
    .radioFlagC = true,
    .setPointsFlag = false,
    .climateMode = true,
    .readOutsideTemp = &ReadOutsideTemp,
    .parseText = &ParseHGGRDText,
    .keepsUnheardText = false,
    .firstByte6Low = 0,
};

}
